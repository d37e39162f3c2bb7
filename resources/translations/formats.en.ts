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
</context>
</TS>
