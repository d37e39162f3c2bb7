<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>j</source><translation>d</translation></message>
    <message><source>Durée totale</source><translation>Total duration</translation></message>
    <message><source>Séances</source><translation>Sessions</translation></message>
    <message><source>Scénario sans titre</source><translation>Untitled scenario</translation></message>
    <message><source>Sans titre</source><translation>Untitled</translation></message>
    <message><source>Durée</source><translation>Duration</translation></message>
    <message><source>Groupe</source><translation>Group</translation></message>
    <message><source>Enseignement</source><translation>Teaching</translation></message>
    <message><source>Rythme</source><translation>Pace</translation></message>
    <message><source>Modalité</source><translation>Setting</translation></message>
    <message><source>Évaluation</source><translation>Assessment</translation></message>
    <message><source>À définir</source><translation>To be decided</translation></message>
    <message><source>Non pertinent</source><translation>Not applicable</translation></message>
    <message><source>1 · Sans IA</source><translation>1 · No AI</translation></message>
    <message><source>2 · Planification</source><translation>2 · Planning</translation></message>
    <message><source>3 · Collaboration</source><translation>3 · Collaboration</translation></message>
    <message><source>4 · IA intégrale</source><translation>4 · Full AI</translation></message>
    <message><source>5 · Exploration</source><translation>5 · Exploration</translation></message>
    <message><source>séance</source><translation>session</translation></message>
    <message><source>séances</source><translation>sessions</translation></message>
    <message><source>activité</source><translation>activity</translation></message>
    <message><source>activités</source><translation>activities</translation></message>
    <message><source>aucune activité</source><translation>no activity</translation></message>
    <message><source>Durée : %@ · %@</source><translation>Duration: %@ · %@</translation></message>
    <message><source>Scénario pédagogique</source><translation>Learning scenario</translation></message>
    <message><source>Déroulé des activités, proportionnel à leur durée</source><translation>Sequence of activities, proportional to their duration</translation></message>
    <message><source>Séance</source><translation>Session</translation></message>
    <message><source>Activités</source><translation>Activities</translation></message>
    <message><source>Compétences</source><translation>Competencies</translation></message>
    <message><source>Consignes</source><translation>Instructions</translation></message>
    <message><source>Exporté depuis Lumetra le %@</source><translation>Exported from Lumetra on %@</translation></message>
    <message><source>Déroulé</source><translation>Sequence</translation></message>
</context>
</TS>
