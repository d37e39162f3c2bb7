<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Ajouter aux favoris</source><translation>Add to favorites</translation></message>
    <message><source>Ajouter une étiquette</source><translation>Add a tag</translation></message>
    <message><source>Ajouter</source><translation>Add</translation></message>
    <message><source>Annuler</source><translation>Cancel</translation></message>
    <message><source>Aucun dossier</source><translation>No folder</translation></message>
    <message><source>Classer</source><translation>Organize</translation></message>
    <message><source>Couleur</source><translation>Color</translation></message>
    <message><source>Dossier</source><translation>Folder</translation></message>
    <message><source>Dossiers</source><translation>Folders</translation></message>
    <message><source>Enregistrer</source><translation>Save</translation></message>
    <message><source>Favoris</source><translation>Favorites</translation></message>
    <message><source>Modifier le dossier</source><translation>Edit folder</translation></message>
    <message><source>Nom du dossier</source><translation>Folder name</translation></message>
    <message><source>Nouveau dossier…</source><translation>New folder…</translation></message>
    <message><source>Partagés</source><translation>Shared</translation></message>
    <message><source>Période</source><translation>Period</translation></message>
    <message><source>Renommer…</source><translation>Rename…</translation></message>
    <message><source>Retirer cette étiquette</source><translation>Remove this tag</translation></message>
    <message><source>Réinitialiser</source><translation>Reset</translation></message>
    <message><source>Suggestions</source><translation>Suggestions</translation></message>
    <message><source>Supprimer le dossier…</source><translation>Delete folder…</translation></message>
    <message><source>Tous les scénarios</source><translation>All scenarios</translation></message>
    <message><source>Toutes les étiquettes</source><translation>All tags</translation></message>
    <message><source>Trier</source><translation>Sort</translation></message>
    <message><source>Étiquette</source><translation>Tag</translation></message>
    <message><source>Étiquettes</source><translation>Tags</translation></message>
    <message><source>Classer…</source><translation>Organize…</translation></message>
    <message><source>Classer ce scénario (dossier, étiquettes, favori)</source><translation>Organize this scenario (folder, tags, favorite)</translation></message>
</context>
</TS>
