<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Nouveau moment</source><translation>New moment</translation></message>
    <message><source>À définir</source><translation>To be decided</translation></message>
    <message><source>Lire / Regarder / Écouter</source><translation>Read / Watch / Listen</translation></message>
    <message><source>Investiguer</source><translation>Investigate</translation></message>
    <message><source>Pratiquer</source><translation>Practise</translation></message>
    <message><source>Produire</source><translation>Produce</translation></message>
    <message><source>Discuter</source><translation>Discuss</translation></message>
    <message><source>Collaborer</source><translation>Collaborate</translation></message>
    <message><source>Groupe entier</source><translation>Whole group</translation></message>
    <message><source>Sous-groupes</source><translation>Subgroups</translation></message>
    <message><source>Individuel</source><translation>Individual</translation></message>
    <message><source>Dirigé</source><translation>Directed</translation></message>
    <message><source>Guidé</source><translation>Guided</translation></message>
    <message><source>Accompagné</source><translation>Supported</translation></message>
    <message><source>En autonomie</source><translation>Independent</translation></message>
    <message><source>Synchrone</source><translation>Synchronous</translation></message>
    <message><source>Asynchrone</source><translation>Asynchronous</translation></message>
    <message><source>En classe</source><translation>In class</translation></message>
    <message><source>Sur site</source><translation>On site</translation></message>
    <message><source>En ligne</source><translation>Online</translation></message>
    <message><source>Hybride</source><translation>Hybrid</translation></message>
    <message><source>Autre</source><translation>Other</translation></message>
    <message><source>Aucune</source><translation>None</translation></message>
    <message><source>Diagnostique</source><translation>Diagnostic</translation></message>
    <message><source>Formative</source><translation>Formative</translation></message>
    <message><source>Sommative</source><translation>Summative</translation></message>
    <message><source>Certificative</source><translation>Certificative</translation></message>
    <message><source>Le document dépasse 20 Mo.</source><translation>The document exceeds 20 MB.</translation></message>
    <message><source>Un scénario doit contenir un objet meta et une liste sessions.</source><translation>A scenario must contain a meta object and a sessions list.</translation></message>
    <message><source>Chaque moment doit contenir une liste activities.</source><translation>Each moment must contain an activities list.</translation></message>
    <message><source>Activité invalide.</source><translation>Invalid activity.</translation></message>
    <message><source>Chaque moment et activité doit avoir un identifiant unique.</source><translation>Each moment and activity must have a unique identifier.</translation></message>
    <message><source>La durée d’une activité doit être comprise entre 0 et 100 000 minutes (0 exclu).</source><translation>An activity’s duration must be between 0 and 100,000 minutes (0 excluded).</translation></message>
    <message><source>Valeur pédagogique invalide pour %@.</source><translation>Invalid pedagogical value for %@.</translation></message>
    <message><source>Description, consignes ou compétences manquantes.</source><translation>Missing description, instructions or competencies.</translation></message>
    <message><source>Niveau AIAS invalide.</source><translation>Invalid AIAS level.</translation></message>
    <message><source>La proposition doit avoir un titre, un moment et une activité.</source><translation>The proposal must have a title, a moment and an activity.</translation></message>
</context>
</TS>
