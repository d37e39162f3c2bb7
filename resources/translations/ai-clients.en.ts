<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Claude (via Claude Code)</source><translation>Claude (via Claude Code)</translation></message>
    <message><source>Claude (clé API)</source><translation>Claude (API key)</translation></message>
    <message><source>Gemini (clé API)</source><translation>Gemini (API key)</translation></message>
    <message><source>Autre service compatible</source><translation>Other compatible service</translation></message>
    <message><source>L’adresse d’une connexion par compte ne peut pas être personnalisée.</source><translation>The address of an account connection cannot be customized.</translation></message>
    <message><source>Utilisez une adresse HTTPS, ou HTTP pour un serveur sur %@.</source><translation>Use an HTTPS address, or HTTP for a server on %@.</translation></message>
    <message><source>Les demandes passent par %@.</source><translation>Requests go through %@.</translation></message>
    <message><source>Les demandes Claude passent par Claude Code.</source><translation>Claude requests go through Claude Code.</translation></message>
    <message><source>Choisissez un modèle dans les réglages de l’assistant.</source><translation>Choose a model in the assistant settings.</translation></message>
    <message><source>Les modèles sont fournis par %@.</source><translation>Models are provided by %@.</translation></message>
    <message><source>La connexion Claude est gérée par Claude Code.</source><translation>The Claude connection is managed by Claude Code.</translation></message>
    <message><source>La réponse du serveur est trop volumineuse.</source><translation>The server’s response is too large.</translation></message>
    <message><source>Réponse réseau invalide.</source><translation>Invalid network response.</translation></message>
    <message><source>Délai dépassé.</source><translation>The request timed out.</translation></message>
</context>
</TS>
