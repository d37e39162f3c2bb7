<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Durée</source><translation>Duration</translation></message>
    <message><source>Moments</source><translation>Moments</translation></message>
    <message><source>Activités</source><translation>Activities</translation></message>
    <message><source>Titre du scénario</source><translation>Scenario title</translation></message>
    <message><source>Séparation de la barre latérale</source><translation>Sidebar divider</translation></message>
    <message><source>Séparation du panneau de l’assistant</source><translation>Assistant panel divider</translation></message>
</context>
</TS>
