<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>%@ — %@</source><translation>%@ — %@</translation></message>
    <message><source>+ Activité</source><translation>+ Activity</translation></message>
    <message><source>+ Ajouter un moment</source><translation>+ Add a moment</translation></message>
    <message><source>AIAS : %@</source><translation>AIAS: %@</translation></message>
    <message><source>Ajouter une activité au moment %lld</source><translation>Add an activity to moment %lld</translation></message>
    <message><source>Collaboration</source><translation>Collaboration</translation></message>
    <message><source>Description</source><translation>Description</translation></message>
    <message><source>Dupliquer l’activité</source><translation>Duplicate Activity</translation></message>
    <message><source>Durée</source><translation>Duration</translation></message>
    <message><source>Exploration</source><translation>Exploration</translation></message>
    <message><source>IA intégrale</source><translation>Full AI</translation></message>
    <message><source>Lieu</source><translation>Location</translation></message>
    <message><source>MOMENT %lld</source><translation>MOMENT %lld</translation></message>
    <message><source>Place de l’IA · AIAS 2.1 : %@</source><translation>Role of AI · AIAS 2.1: %@</translation></message>
    <message><source>Planification</source><translation>Planning</translation></message>
    <message><source>Sans IA</source><translation>No AI</translation></message>
    <message><source>Supprimer</source><translation>Delete</translation></message>
    <message><source>Supprimer le moment…</source><translation>Delete Moment…</translation></message>
    <message><source>Supprimer l’activité</source><translation>Delete Activity</translation></message>
    <message><source>Sync</source><translation>Sync</translation></message>
    <message><source>Titre</source><translation>Title</translation></message>
    <message><source>Type</source><translation>Type</translation></message>
    <message><source>— %@ min</source><translation>— %@ min</translation></message>
</context>
</TS>
