<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>j</source><translation>d</translation></message>
    <message><source>%lld %@  %lld h  %lld min</source><translation>%lld %@  %lld h  %lld min</translation></message>
    <message><source>%@ %%</source><translation>%@ %%</translation></message>
    <message><source>%@ %@ %%</source><translation>%@ %@ %%</translation></message>
    <message><source>%@ %@m</source><translation>%@ %@m</translation></message>
    <message><source>Modalité</source><translation>Setting</translation></message>
    <message><source>Groupe</source><translation>Group</translation></message>
    <message><source>Enseignement</source><translation>Teaching</translation></message>
    <message><source>Rythme</source><translation>Pace</translation></message>
    <message><source>Évaluation</source><translation>Assessment</translation></message>
    <message><source>Expérience d’apprentissage</source><translation>Learning experience</translation></message>
    <message><source>Rien à analyser</source><translation>Nothing to analyse</translation></message>
    <message><source>Ajoutez des activités pour analyser l’expérience d’apprentissage.</source><translation>Add activities to analyse the learning experience.</translation></message>
    <message><source>Certaines activités n’ont pas encore de mode d’enseignement défini.</source><translation>Some activities do not have a teaching mode yet.</translation></message>
    <message><source>Type d’apprentissage</source><translation>Learning type</translation></message>
    <message><source>AIAS · Répartition pondérée par la durée</source><translation>AIAS · Duration-weighted distribution</translation></message>
    <message><source>Chronologie des activités</source><translation>Activity timeline</translation></message>
    <message><source>Configurer les lignes</source><translation>Configure lanes</translation></message>
    <message><source>Ajoutez des activités pour afficher leur chronologie.</source><translation>Add activities to see their timeline.</translation></message>
    <message><source>Dimension</source><translation>Dimension</translation></message>
    <message><source>Lignes affichées</source><translation>Lanes shown</translation></message>
    <message><source>%lld %%</source><translation>%lld %%</translation></message>
    <message><source>%@, %@, %@ min</source><translation>%@, %@, %@ min</translation></message>
</context>
</TS>
