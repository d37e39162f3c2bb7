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
    <message><source>Modalité</source><translation>Modality</translation></message>
    <message><source>Groupe</source><translation>Group</translation></message>
    <message><source>Enseignement</source><translation>Teaching</translation></message>
    <message><source>Rythme</source><translation>Pace</translation></message>
    <message><source>Évaluation</source><translation>Assessment</translation></message>
</context>
</TS>
