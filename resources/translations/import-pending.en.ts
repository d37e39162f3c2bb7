<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Ce format d’import n’est pas encore disponible.</source><translation>This import format is not available yet.</translation></message>
</context>
</TS>
