<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Le scénario a changé. Écartez la proposition pour repartir de sa version actuelle.</source><translation>The scenario has changed. Discard the proposal to start again from its current version.</translation></message>
    <message><source>Voici mes documents.</source><translation>Here are my documents.</translation></message>
    <message><source>Choisissez un modèle dans les réglages de l’assistant.</source><translation>Choose a model in the assistant settings.</translation></message>
    <message><source>Proposition écartée. Le scénario ouvert est conservé.</source><translation>Proposal discarded. The open scenario is kept.</translation></message>
    <message><source>Proposition appliquée. Vous pouvez annuler avec Ctrl+Z.</source><translation>Proposal applied. You can undo with Ctrl+Z.</translation></message>
    <message><source>Ce scénario est en lecture seule : la proposition ne peut pas y être appliquée.</source><translation>This scenario is read-only: the proposal cannot be applied to it.</translation></message>
    <message><source>Ce scénario est en lecture seule : il ne peut pas être confié à l’assistant.</source><translation>This scenario is read-only: it cannot be handed to the assistant.</translation></message>
</context>
</TS>
