<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>%@ · %@</source><translation>%@ · %@</translation></message>
    <message><source>Aide IA</source><translation>AI Help</translation></message>
    <message><source>Aide IA : %@</source><translation>AI help: %@</translation></message>
    <message><source>Aide IA : rédiger ou améliorer le texte</source><translation>AI help: write or improve the text</translation></message>
    <message><source>Annuler</source><translation>Cancel</translation></message>
    <message><source>Arrêter</source><translation>Stop</translation></message>
    <message><source>Choisissez un modèle pour commencer.</source><translation>Choose a model to start.</translation></message>
    <message><source>Configurer l’IA</source><translation>Set Up AI</translation></message>
    <message><source>Générer</source><translation>Generate</translation></message>
    <message><source>Insérer</source><translation>Insert</translation></message>
    <message><source>Le champ a changé. Générez une nouvelle proposition.</source><translation>The field has changed. Generate a new proposal.</translation></message>
    <message><source>Proposition</source><translation>Proposal</translation></message>
    <message><source>Préciser</source><translation>Clarify</translation></message>
    <message><source>Préparation de la proposition…</source><translation>Preparing the proposal…</translation></message>
    <message><source>Que devront faire les élèves ?</source><translation>What will the students have to do?</translation></message>
    <message><source>Que devront savoir faire les élèves ?</source><translation>What should the students be able to do?</translation></message>
    <message><source>Quelle activité souhaitez-vous décrire ?</source><translation>Which activity would you like to describe?</translation></message>
    <message><source>Raccourcir</source><translation>Shorten</translation></message>
    <message><source>Reformuler</source><translation>Rephrase</translation></message>
    <message><source>Remplacer</source><translation>Replace</translation></message>
    <message><source>Réglages</source><translation>Settings</translation></message>
    <message><source>Terminé</source><translation>Done</translation></message>
    <message><source>Texte proposé</source><translation>Proposed text</translation></message>
    <message><source>Votre demande</source><translation>Your request</translation></message>
</context>
</TS>
