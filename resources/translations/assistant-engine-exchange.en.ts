<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Le modèle n’a pas renvoyé un échange valide. Réessayez ou choisissez un autre modèle.</source><translation>The model did not return a valid exchange. Try again or choose another model.</translation></message>
    <message><source>L’échange est trop volumineux. Commencez une nouvelle conversation ou réduisez le scénario.</source><translation>The exchange is too large. Start a new conversation or reduce the scenario.</translation></message>
    <message><source>Message invalide dans l’historique.</source><translation>Invalid message in the history.</translation></message>
</context>
</TS>
