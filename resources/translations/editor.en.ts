<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Nouveau…</source><translation>New…</translation></message>
    <message><source>Accueil</source><translation>Home</translation></message>
    <message><source>Mon compte et mes scénarios…</source><translation>My Account and Scenarios…</translation></message>
    <message><source>Afficher en liste</source><translation>Show as List</translation></message>
    <message><source>Afficher en colonnes</source><translation>Show as Columns</translation></message>
    <message><source>Afficher en grille</source><translation>Show as Grid</translation></message>
    <message><source>Assistant IA</source><translation>AI Assistant</translation></message>
    <message><source>Ajouter un moment</source><translation>Add Moment</translation></message>
    <message><source>Importer un modèle…</source><translation>Import Template…</translation></message>
    <message><source>Importer un scénario…</source><translation>Import Scenario…</translation></message>
    <message><source>Exporter…</source><translation>Export…</translation></message>
    <message><source>Rechercher sur le site…</source><translation>Search the Site…</translation></message>
    <message><source>Moment %lld</source><translation>Moment %lld</translation></message>
    <message><source>Ce scénario vous est partagé en consultation : il ne peut pas être remplacé. Importez-le plutôt dans un nouveau scénario.</source><translation>This scenario is shared with you for viewing: it cannot be replaced. Import it into a new scenario instead.</translation></message>
</context>
</TS>
