<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Exporter le scénario</source><translation>Export the scenario</translation></message>
    <message><source>Contenu</source><translation>Content</translation></message>
    <message><source>Enseignant</source><translation>Teacher</translation></message>
    <message><source>Élève</source><translation>Student</translation></message>
    <message><source>Format</source><translation>Format</translation></message>
    <message><source>Fermer</source><translation>Close</translation></message>
</context>
</TS>
