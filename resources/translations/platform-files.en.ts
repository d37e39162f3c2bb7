<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Un fichier nommé « %@ » existe déjà.</source><translation>A file named “%@” already exists.</translation></message>
    <message><source>Impossible d’écrire « %@ » : %@</source><translation>Could not write “%@”: %@</translation></message>
    <message><source>Impossible de déplacer « %@ » vers « %@ » : %@</source><translation>Could not move “%@” to “%@”: %@</translation></message>
    <message><source>Impossible de lire « %@ » : %@</source><translation>Could not read “%@”: %@</translation></message>
    <message><source>Le disque est plein.</source><translation>The disk is full.</translation></message>
    <message><source>Le quota de disque est dépassé.</source><translation>The disk quota is exceeded.</translation></message>
    <message><source>Accès refusé.</source><translation>Permission denied.</translation></message>
    <message><source>Le disque est en lecture seule.</source><translation>The disk is read-only.</translation></message>
    <message><source>Le dossier n’existe pas.</source><translation>The folder does not exist.</translation></message>
    <message><source>Le fichier est trop volumineux.</source><translation>The file is too large.</translation></message>
    <message><source>Le nom est trop long.</source><translation>The name is too long.</translation></message>
    <message><source>Erreur d’entrée-sortie.</source><translation>Input/output error.</translation></message>
    <message><source>« %@ » a été modifié par une autre application : vos modifications n’y ont pas été enregistrées.</source><translation>“%@” was changed by another application: your changes were not saved to it.</translation></message>
    <message><source>cet ordinateur</source><translation>this computer</translation></message>
</context>
</TS>
