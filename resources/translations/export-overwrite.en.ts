<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source> (export)</source><translation> (export)</translation></message>
    <message><source> (export %lld)</source><translation> (export %lld)</translation></message>
    <message><source>Ce fichier est celui d’un scénario ouvert. Choisissez un autre nom pour l’export.</source><translation>This file belongs to an open scenario. Choose another name for the export.</translation></message>
</context>
</TS>
