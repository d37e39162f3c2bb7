<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Le catalogue de compétences est absent de l’application.</source><translation>The competency catalogue is missing from the application.</translation></message>
    <message><source>Le catalogue des niveaux scolaires est absent de l’application.</source><translation>The school level catalogue is missing from the application.</translation></message>
    <message><source>Taxonomie de Bloom absente.</source><translation>Bloom’s taxonomy is missing.</translation></message>
    <message><source>Catalogue illisible : la clé « %@ » est absente.</source><translation>Unreadable catalogue: the key “%@” is missing.</translation></message>
    <message><source>Catalogue illisible : la valeur de « %@ » n’a pas le type attendu.</source><translation>Unreadable catalogue: the value of “%@” does not have the expected type.</translation></message>
    <message><source>Impossible de lire le catalogue « %@ » : %@</source><translation>Cannot read the catalogue “%@”: %@</translation></message>
    <message><source>Non pertinent</source><translation>Not applicable</translation></message>
</context>
</TS>
