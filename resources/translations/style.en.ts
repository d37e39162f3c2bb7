<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Agrandir et modifier : %@</source><translation>Expand and edit: %@</translation></message>
</context>
</TS>
