<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Archive Office invalide, corrompue ou non prise en charge.</source><translation>Invalid, damaged or unsupported Office archive.</translation></message>
    <message><source>Le contenu décompressé du fichier Office dépasse 80 Mo.</source><translation>The uncompressed content of the Office file exceeds 80 MB.</translation></message>
    <message><source>Le fichier Office contient plus de 4 096 parties.</source><translation>The Office file holds more than 4,096 parts.</translation></message>
    <message><source>Une partie du fichier Office est trop volumineuse une fois décompressée.</source><translation>A part of the Office file is too large once uncompressed.</translation></message>
    <message><source>L’archive dépasse les limites du format ZIP.</source><translation>The archive exceeds the limits of the ZIP format.</translation></message>
    <message><source>Mode</source><translation>Mode</translation></message>
    <message><source>Système scolaire</source><translation>School system</translation></message>
    <message><source>Niveau</source><translation>Level</translation></message>
    <message><source>Taille du groupe</source><translation>Group size</translation></message>
    <message><source>Concepteur(s)</source><translation>Designer(s)</translation></message>
    <message><source>Enseignant(s)</source><translation>Teacher(s)</translation></message>
    <message><source>Durée prévue</source><translation>Planned duration</translation></message>
    <message><source>Durée conçue</source><translation>Designed duration</translation></message>
    <message><source>Heures par jour</source><translation>Hours per day</translation></message>
    <message><source>Présentiel</source><translation>Face to face</translation></message>
    <message><source>Distanciel</source><translation>Online</translation></message>
    <message><source>Hybride</source><translation>Hybrid</translation></message>
</context>
</TS>
