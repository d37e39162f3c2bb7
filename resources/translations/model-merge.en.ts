<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Scénario · %@</source><translation>Scenario · %@</translation></message>
    <message><source>Ordre des moments modifié</source><translation>Order of moments changed</translation></message>
    <message><source>Moment modifié · %@ — %@</source><translation>Moment changed · %@ — %@</translation></message>
    <message><source>Ordre des activités modifié · %@</source><translation>Order of activities changed · %@</translation></message>
    <message><source>Activité modifiée · %@ (%@) — %@</source><translation>Activity changed · %@ (%@) — %@</translation></message>
    <message><source>Activité ajoutée · %@ (%@)</source><translation>Activity added · %@ (%@)</translation></message>
    <message><source>Activité supprimée · %@ (%@)</source><translation>Activity removed · %@ (%@)</translation></message>
    <message><source>Moment ajouté · %@</source><translation>Moment added · %@</translation></message>
    <message><source>Moment supprimé · %@</source><translation>Moment removed · %@</translation></message>
    <message><source>Moment %lld</source><translation>Moment %lld</translation></message>
    <message><source>Activité %lld</source><translation>Activity %lld</translation></message>
    <message><source>titre</source><translation>title</translation></message>
    <message><source>description</source><translation>description</translation></message>
    <message><source>acquis d’apprentissage</source><translation>learning outcomes</translation></message>
    <message><source>objectifs</source><translation>objectives</translation></message>
    <message><source>intentions pédagogiques</source><translation>teaching intentions</translation></message>
    <message><source>notes</source><translation>notes</translation></message>
    <message><source>consignes</source><translation>instructions</translation></message>
    <message><source>durée</source><translation>duration</translation></message>
    <message><source>type d’apprentissage</source><translation>learning type</translation></message>
    <message><source>groupe</source><translation>grouping</translation></message>
    <message><source>enseignement</source><translation>teaching</translation></message>
    <message><source>rythme</source><translation>timing</translation></message>
    <message><source>modalité</source><translation>location</translation></message>
    <message><source>évaluation</source><translation>assessment</translation></message>
    <message><source>compétences</source><translation>competencies</translation></message>
    <message><source>autres réglages</source><translation>other settings</translation></message>
</context>
</TS>
