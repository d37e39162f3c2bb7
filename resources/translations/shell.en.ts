<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>%@ min</source><translation>%@ min</translation></message>
    <message><source>%@ min · %lld activités</source><translation>%@ min · %lld activities</translation></message>
    <message><source>%lld</source><translation>%lld</translation></message>
    <message><source>%lld activités</source><translation>%lld activities</translation></message>
    <message><source>%lld moments</source><translation>%lld moments</translation></message>
    <message><source>Afficher</source><translation>Show</translation></message>
    <message><source>Afficher dans le gestionnaire de fichiers</source><translation>Show in File Manager</translation></message>
    <message><source>Afficher les détails des moments et des activités</source><translation>Show the details of moments and activities</translation></message>
    <message><source>Masquer les détails des moments et des activités</source><translation>Hide the details of moments and activities</translation></message>
    <message><source>Aide de Lumetra</source><translation>Lumetra Help</translation></message>
    <message><source>Annuler</source><translation>Cancel</translation></message>
    <message><source>Aucun moment</source><translation>No moments</translation></message>
    <message><source>Barre d’outils</source><translation>Toolbar</translation></message>
    <message><source>Choisir…</source><translation>Choose…</translation></message>
    <message><source>Modifier…</source><translation>Change…</translation></message>
    <message><source>Non choisi</source><translation>Not chosen</translation></message>
    <message><source>Dossier</source><translation>Folder</translation></message>
    <message><source>Scénarios</source><translation>Scenarios</translation></message>
    <message><source>Les scénarios créés ou importés depuis l’accueil y sont enregistrés automatiquement au format JSON.</source><translation>Scenarios created or imported from the start window are saved there automatically as JSON.</translation></message>
    <message><source>Concevez vos scénarios pédagogiques</source><translation>Design your learning scenarios</translation></message>
    <message><source>Créer un scénario</source><translation>Create a Scenario</translation></message>
    <message><source>Importer un modèle</source><translation>Import a Template</translation></message>
    <message><source>Ouvrir un scénario partagé</source><translation>Open a Shared Scenario</translation></message>
    <message><source>Créer avec l’IA</source><translation>Create with AI</translation></message>
    <message><source>Mon compte et mes scénarios</source><translation>My Account and Scenarios</translation></message>
    <message><source>Enregistrer les modifications de « %@ » ?</source><translation>Save the changes to “%@”?</translation></message>
    <message><source>Enregistrer sous</source><translation>Save As</translation></message>
    <message><source>Enregistrer sous…</source><translation>Save As…</translation></message>
    <message><source>Ne pas enregistrer</source><translation>Don’t Save</translation></message>
    <message><source>Exporter</source><translation>Export</translation></message>
    <message><source>Fermer</source><translation>Close</translation></message>
    <message><source>Fichier</source><translation>File</translation></message>
    <message><source>Édition</source><translation>Edit</translation></message>
    <message><source>Présentation</source><translation>View</translation></message>
    <message><source>Scénario</source><translation>Scenario</translation></message>
    <message><source>Quitter</source><translation>Quit</translation></message>
    <message><source>Réglages</source><translation>Settings</translation></message>
    <message><source>Réglages…</source><translation>Settings…</translation></message>
    <message><source>Rétablir</source><translation>Redo</translation></message>
    <message><source>Impossible d’ouvrir le scénario</source><translation>Could Not Open the Scenario</translation></message>
    <message><source>Licence et crédits</source><translation>License and Credits</translation></message>
    <message><source>Modèles</source><translation>Templates</translation></message>
    <message><source>Moments</source><translation>Moments</translation></message>
    <message><source>Nouveau scénario</source><translation>New scenario</translation></message>
    <message><source>Rechercher sur le site</source><translation>Search the site</translation></message>
    <message><source>Remplacer</source><translation>Replace</translation></message>
    <message><source>Remplacer le scénario ouvert ?</source><translation>Replace the open scenario?</translation></message>
    <message><source>Vous pourrez revenir à la version précédente avec Édition → Annuler.</source><translation>You can go back to the previous version with Edit → Undo.</translation></message>
    <message><source>Supprimer</source><translation>Delete</translation></message>
    <message><source>Supprimer ce moment et ses activités ?</source><translation>Delete this moment and its activities?</translation></message>
    <message><source>Supprimer le moment…</source><translation>Delete Moment…</translation></message>
    <message><source>Conception</source><translation>Design</translation></message>
    <message><source>Paramètres</source><translation>Settings</translation></message>
    <message><source>Analyse</source><translation>Analysis</translation></message>
    <message><source>Chronologie</source><translation>Timeline</translation></message>
    <message><source>Accueil</source><translation>Home</translation></message>
    <message><source>Revenir à l’accueil : créer, importer, ouvrir ou créer avec l’IA (Ctrl+Maj+0)</source><translation>Back to the start window: create, import, open or create with AI (Ctrl+Shift+0)</translation></message>
    <message><source>Liste</source><translation>List</translation></message>
    <message><source>Colonnes</source><translation>Columns</translation></message>
    <message><source>Grille</source><translation>Grid</translation></message>
    <message><source>Moments en liste (Ctrl+1)</source><translation>Moments as a list (Ctrl+1)</translation></message>
    <message><source>Moments en colonnes (Ctrl+2)</source><translation>Moments in columns (Ctrl+2)</translation></message>
    <message><source>Scénario en tableau (Ctrl+3)</source><translation>Scenario as a table (Ctrl+3)</translation></message>
    <message><source>Détails</source><translation>Details</translation></message>
    <message><source>Importer un modèle (Ctrl+Maj+M)</source><translation>Import a template (Ctrl+Shift+M)</translation></message>
    <message><source>Importer</source><translation>Import</translation></message>
    <message><source>Importer un scénario JSON, Markdown, CSV, Excel, HTML, Word ou LDJ</source><translation>Import a JSON, Markdown, CSV, Excel, HTML, Word or LDJ scenario</translation></message>
    <message><source>Voir le scénario</source><translation>Show Scenario</translation></message>
    <message><source>Afficher l’assistant IA (Ctrl+Alt+I)</source><translation>Show the AI assistant (Ctrl+Alt+I)</translation></message>
    <message><source>Exporter le scénario (Ctrl+Maj+E)</source><translation>Export the scenario (Ctrl+Shift+E)</translation></message>
    <message><source>Mon compte</source><translation>My Account</translation></message>
    <message><source>Compte et synchronisation du scénario</source><translation>Account and scenario sync</translation></message>
    <message><source>Ouvrir…</source><translation>Open…</translation></message>
</context>
</TS>
