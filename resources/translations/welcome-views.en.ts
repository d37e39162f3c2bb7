<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Acquis d’apprentissage</source><translation>Learning outcomes</translation></message>
    <message><source>Afficher la licence</source><translation>Show License</translation></message>
    <message><source>Afficher le texte complet</source><translation>Show Full Text</translation></message>
    <message><source>Aide</source><translation>Help</translation></message>
    <message><source>Aide de Lumetra</source><translation>Lumetra Help</translation></message>
    <message><source>Anglais</source><translation>English</translation></message>
    <message><source>Français</source><translation>French</translation></message>
    <message><source>Aucun modèle ne correspond à votre recherche.</source><translation>No template matches your search.</translation></message>
    <message><source>Aucun résultat</source><translation>No results</translation></message>
    <message><source>Composants tiers</source><translation>Third-party components</translation></message>
    <message><source>Concevez vos scénarios pédagogiques</source><translation>Design your learning scenarios</translation></message>
    <message><source>Déroulé</source><translation>Sequence</translation></message>
    <message><source>Fermer</source><translation>Close</translation></message>
    <message><source>Importer</source><translation>Import</translation></message>
    <message><source>Importer ce modèle</source><translation>Import This Template</translation></message>
    <message><source>Licence et crédits</source><translation>License and Credits</translation></message>
    <message><source>Lumetra est un logiciel libre : vous pouvez l’utiliser, le copier, le modifier et le distribuer selon les termes de la licence MIT, sans aucune garantie.</source><translation>Lumetra is free software: you may use, copy, change and distribute it under the terms of the MIT License, without any warranty.</translation></message>
    <message><source>Masquer le texte complet</source><translation>Hide Full Text</translation></message>
    <message><source>Mentions légales</source><translation>Legal notices</translation></message>
    <message><source>Mises à jour</source><translation>Updates</translation></message>
    <message><source>Modèles</source><translation>Templates</translation></message>
    <message><source>OK</source><translation>OK</translation></message>
    <message><source>Ouvrir la page de téléchargement</source><translation>Open the Download Page</translation></message>
    <message><source>Rechercher dans l’aide</source><translation>Search Help</translation></message>
    <message><source>Rechercher les mises à jour…</source><translation>Check for Updates…</translation></message>
    <message><source>Rechercher un modèle</source><translation>Search templates</translation></message>
    <message><source>Séparation de la liste des rubriques</source><translation>Topic list divider</translation></message>
    <message><source>Site web</source><translation>Website</translation></message>
    <message><source>Tous les niveaux</source><translation>All levels</translation></message>
    <message><source>Toutes les disciplines</source><translation>All subjects</translation></message>
    <message><source>Toutes les langues</source><translation>All languages</translation></message>
    <message><source>Version %@</source><translation>Version %@</translation></message>
    <message><source>Version %@ · Licence MIT</source><translation>Version %@ · MIT License</translation></message>
    <message><source>© 2026 Les développeurs de Lumetra. Logiciel libre sous licence MIT.</source><translation>© 2026 The Lumetra developers. Free software under the MIT License.</translation></message>
    <message><source>À propos de Lumetra</source><translation>About Lumetra</translation></message>
</context>
</TS>
