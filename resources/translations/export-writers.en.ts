<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>L’archive dépasse les limites du format ZIP.</source><translation>The archive exceeds the limits of the ZIP format.</translation></message>
    <message><source>Scénario</source><translation>Scenario</translation></message>
</context>
</TS>
