<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Français</source><translation>French</translation></message>
    <message><source>Anglais</source><translation>English</translation></message>
    <message><source>Mathématiques</source><translation>Mathematics</translation></message>
    <message><source>Sciences</source><translation>Science</translation></message>
    <message><source>Histoire et géographie</source><translation>History and geography</translation></message>
    <message><source>Éducation à la citoyenneté</source><translation>Citizenship education</translation></message>
    <message><source>Éducation numérique</source><translation>Digital education</translation></message>
    <message><source>Formation des enseignants</source><translation>Teacher training</translation></message>
    <message><source>Primaire</source><translation>Primary</translation></message>
    <message><source>Secondaire</source><translation>Secondary</translation></message>
    <message><source>Enseignement supérieur</source><translation>Higher education</translation></message>
    <message><source>Formation d’adultes</source><translation>Adult education</translation></message>
    <message><source>Le catalogue de modèles est illisible.</source><translation>The template catalogue cannot be read.</translation></message>
    <message><source>Premiers pas</source><translation>Getting started</translation></message>
    <message><source>Mise en forme du texte</source><translation>Formatting text</translation></message>
    <message><source>Tableau et grille</source><translation>Board and grid</translation></message>
    <message><source>Paramètres et analyse</source><translation>Parameters and analysis</translation></message>
    <message><source>Importer et exporter</source><translation>Import and export</translation></message>
    <message><source>L’assistant IA</source><translation>The AI assistant</translation></message>
    <message><source>Compte et synchronisation</source><translation>Account and sync</translation></message>
    <message><source>Confidentialité</source><translation>Privacy</translation></message>
    <message><source>Mentions légales</source><translation>Legal notices</translation></message>
    <message><source>Impossible de joindre le serveur de mises à jour.</source><translation>The update server cannot be reached.</translation></message>
    <message><source>La réponse du serveur de mises à jour est illisible.</source><translation>The update server’s answer cannot be read.</translation></message>
    <message><source>La réponse du serveur de mises à jour est trop volumineuse.</source><translation>The update server’s answer is too large.</translation></message>
    <message><source>Le serveur de mises à jour ne répond pas.</source><translation>The update server does not answer.</translation></message>
    <message><source>Lumetra %@ est disponible (vous avez la version %@).</source><translation>Lumetra %@ is available (you have version %@).</translation></message>
    <message><source>Lumetra %@ est la version la plus récente.</source><translation>Lumetra %@ is the latest version.</translation></message>
    <message><source>Fenêtres, réseau et pages web (Qt WebEngine, qui contient Chromium)</source><translation>Windows, networking and web pages (Qt WebEngine, which contains Chromium)</translation></message>
    <message><source>Lumetra utilise Qt sous la licence GNU LGPL version 3, par des bibliothèques partagées que vous pouvez remplacer. Les sources de Qt sont disponibles sur https://download.qt.io/ et auprès de votre distribution.</source><translation>Lumetra uses Qt under the GNU LGPL version 3, through shared libraries that you can replace. Qt’s sources are available from https://download.qt.io/ and from your distribution.</translation></message>
    <message><source>Rendu des formules mathématiques, avec ses polices</source><translation>Math rendering, with its fonts</translation></message>
    <message><source>Icônes de l’interface</source><translation>Interface icons</translation></message>
    <message><source>Décompression des documents Office</source><translation>Decompression of Office documents</translation></message>
</context>
</TS>
