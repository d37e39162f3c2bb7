<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Nouveau dossier</source><translation>New folder</translation></message>
    <message><source>Saisissez un nom de dossier.</source><translation>Enter a folder name.</translation></message>
    <message><source>Un dossier porte déjà ce nom.</source><translation>A folder already has this name.</translation></message>
    <message><source>Dossier introuvable.</source><translation>Folder not found.</translation></message>
    <message><source>Le site a renvoyé une réponse inattendue. Votre copie locale est conservée.</source><translation>The site returned an unexpected response. Your local copy is kept.</translation></message>
    <message><source>Ardoise</source><translation>Slate</translation></message>
    <message><source>Sarcelle</source><translation>Teal</translation></message>
    <message><source>Vert</source><translation>Green</translation></message>
    <message><source>Ambre</source><translation>Amber</translation></message>
    <message><source>Orange</source><translation>Orange</translation></message>
    <message><source>Rose</source><translation>Rose</translation></message>
    <message><source>Violet</source><translation>Purple</translation></message>
    <message><source>Toutes les dates</source><translation>All dates</translation></message>
    <message><source>Aujourd’hui</source><translation>Today</translation></message>
    <message><source>7 derniers jours</source><translation>Last 7 days</translation></message>
    <message><source>30 derniers jours</source><translation>Last 30 days</translation></message>
    <message><source>Cette année</source><translation>This year</translation></message>
    <message><source>Plus de 30 jours</source><translation>Older than 30 days</translation></message>
    <message><source>Plus récents</source><translation>Newest first</translation></message>
    <message><source>Plus anciens</source><translation>Oldest first</translation></message>
    <message><source>Titre</source><translation>Title</translation></message>
    <message><source>Le classement de la bibliothèque était illisible. Il a été mis de côté sous le nom « %@ » et un classement vide le remplace.</source><translation>The library organization could not be read. It was set aside as “%@” and an empty organization replaces it.</translation></message>
    <message><source>Le classement de la bibliothèque (« %@ ») est illisible. Il est conservé tel quel et les changements ne seront pas enregistrés.</source><translation>The library organization (“%@”) cannot be read. It is kept as it is and changes will not be saved.</translation></message>
</context>
</TS>
