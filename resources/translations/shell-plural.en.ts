<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>%lld moment</source><translation>%lld moment</translation></message>
    <message><source>%lld activité</source><translation>%lld activity</translation></message>
    <message><source>%@ min · %lld activité</source><translation>%@ min · %lld activity</translation></message>
</context>
</TS>
