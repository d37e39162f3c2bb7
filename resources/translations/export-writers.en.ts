<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Scénario</source><translation>Scenario</translation></message>
    <message><source>Ce format d’export n’est pas encore disponible.</source><translation>This export format is not available yet.</translation></message>
    <message><source> — élèves</source><translation> — students</translation></message>
    <message><source>Description</source><translation>Description</translation></message>
    <message><source>Commande institutionnelle</source><translation>Institutional brief</translation></message>
    <message><source>Matériel enseignant</source><translation>Teacher materials</translation></message>
    <message><source>Objectifs</source><translation>Objectives</translation></message>
    <message><source>Acquis d’apprentissage</source><translation>Learning outcomes</translation></message>
    <message><source>Durée : %@ min</source><translation>Duration: %@ min</translation></message>
    <message><source>Intentions pédagogiques</source><translation>Pedagogical intentions</translation></message>
    <message><source>Activité %lld — %@ min</source><translation>Activity %lld — %@ min</translation></message>
    <message><source>Titre</source><translation>Title</translation></message>
    <message><source>AIAS : %@</source><translation>AIAS: %@</translation></message>
    <message><source>Consignes pour les élèves</source><translation>Instructions for students</translation></message>
    <message><source>Notes</source><translation>Notes</translation></message>
    <message><source>Notes de l’enseignant</source><translation>Teacher notes</translation></message>
    <message><source>Moments à exporter (%lld/%lld)</source><translation>Moments to export (%lld/%lld)</translation></message>
    <message><source>Toutes les informations du scénario pédagogique.</source><translation>All the information of the learning scenario.</translation></message>
    <message><source>Les moments, les activités et les consignes destinées aux élèves.</source><translation>The moments, the activities and the instructions meant for students.</translation></message>
    <message><source>Exporter…</source><translation>Export…</translation></message>
</context>
</TS>
