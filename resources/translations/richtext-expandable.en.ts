<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Cliquer pour rédiger</source><translation>Click to write</translation></message>
    <message><source>Rien à afficher.</source><translation>Nothing to show.</translation></message>
    <message><source>Vide</source><translation>Empty</translation></message>
    <message><source>Ouvre l’éditeur agrandi</source><translation>Opens the expanded editor</translation></message>
</context>
</TS>
