<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Connectez %@ avec votre clé API dans les réglages de l’assistant.</source><translation>Connect %@ with your API key in the assistant settings.</translation></message>
    <message><source>Le modèle n’a pas renvoyé de texte utilisable. Réessayez ou choisissez un autre modèle dans les réglages.</source><translation>The model did not return usable text. Try again or choose another model in the settings.</translation></message>
    <message><source>Choisissez un modèle dans les réglages de l’assistant.</source><translation>Choose a model in the assistant settings.</translation></message>
</context>
</TS>
