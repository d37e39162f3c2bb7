<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Types d’apprentissage</source><translation>Learning types</translation></message>
    <message><source>Aucune activité</source><translation>No activities</translation></message>
    <message><source>%@ : %@ min</source><translation>%@: %@ min</translation></message>
    <message><source>, </source><translation>, </translation></message>
</context>
</TS>
