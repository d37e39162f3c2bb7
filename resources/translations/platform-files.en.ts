<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Un fichier nommé « %@ » existe déjà.</source><translation>A file named “%@” already exists.</translation></message>
    <message><source>Impossible d’écrire « %@ » : %@</source><translation>Could not write “%@”: %@</translation></message>
    <message><source>Impossible de déplacer « %@ » vers « %@ » : %@</source><translation>Could not move “%@” to “%@”: %@</translation></message>
    <message><source>Impossible de lire « %@ » : %@</source><translation>Could not read “%@”: %@</translation></message>
</context>
</TS>
