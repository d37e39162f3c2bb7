<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Connectez %@ avec votre clé API dans les réglages de l’assistant.</source><translation>Connect %@ with your API key in the assistant settings.</translation></message>
</context>
</TS>
