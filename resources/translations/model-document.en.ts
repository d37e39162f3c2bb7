<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Dossier des scénarios</source><translation>Scenario folder</translation></message>
    <message><source>Choisir</source><translation>Choose</translation></message>
    <message><source>Choisissez le dossier où vos scénarios seront enregistrés automatiquement.</source><translation>Choose the folder where your scenarios will be saved automatically.</translation></message>
    <message><source>Enregistrez le scénario importé au format JSON avec Fichier → Enregistrer sous.</source><translation>Save the imported scenario as JSON with File → Save As.</translation></message>
    <message><source>Impossible de lire ce document.</source><translation>This document cannot be read.</translation></message>
</context>
</TS>
