<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>%@ min · %lld activités</source><translation>%@ min · %lld activities</translation></message>
    <message><source>%@ · %@</source><translation>%@ · %@</translation></message>
    <message><source>%@ · %@ min</source><translation>%@ · %@ min</translation></message>
    <message><source>%lld activité(s) inchangée(s) masquée(s)</source><translation>%lld unchanged activity(ies) hidden</translation></message>
    <message><source>%lld modification(s) proposée(s)</source><translation>%lld proposed change(s)</translation></message>
    <message><source>Afficher seulement les modifications</source><translation>Show only changes</translation></message>
    <message><source>Afficher tout (%@ caractères)</source><translation>Show all (%@ characters)</translation></message>
    <message><source>Ajoute une évaluation formative courte à la fin de chaque moment du scénario ouvert.</source><translation>Add a short formative assessment at the end of each moment of the open scenario.</translation></message>
    <message><source>Ajouter des fichiers</source><translation>Add files</translation></message>
    <message><source>Ajouter des fichiers (PDF, Word, PowerPoint, Excel, texte)</source><translation>Add files (PDF, Word, PowerPoint, Excel, text)</translation></message>
    <message><source>Ajouter une évaluation formative</source><translation>Add a formative assessment</translation></message>
    <message><source>Ajoutez une consigne (facultatif)…</source><translation>Add an instruction (optional)…</translation></message>
    <message><source>Ajouté</source><translation>Added</translation></message>
    <message><source>Aperçu</source><translation>Preview</translation></message>
    <message><source>Aperçu de la proposition</source><translation>Proposal Preview</translation></message>
    <message><source>Appliquer</source><translation>Apply</translation></message>
    <message><source>Arrêter</source><translation>Stop</translation></message>
    <message><source>Aucun moment ni activité ne change de ce côté.</source><translation>No moment or activity changes on this side.</translation></message>
    <message><source>Choisir un modèle</source><translation>Choose a Model</translation></message>
    <message><source>Choisir un modèle…</source><translation>Choose a model…</translation></message>
    <message><source>Choisir un service…</source><translation>Choose a service…</translation></message>
    <message><source>Choisissez votre assistant.</source><translation>Choose your assistant.</translation></message>
    <message><source>Clarifier les consignes</source><translation>Clarify the instructions</translation></message>
    <message><source>Commencer</source><translation>Start</translation></message>
    <message><source>Connecter un modèle pour envoyer votre demande</source><translation>Connect a model to send your request</translation></message>
    <message><source>Connectez le service de votre choix pour créer votre scénario.</source><translation>Connect the service of your choice to create your scenario.</translation></message>
    <message><source>Connexion au service…</source><translation>Connecting to the service…</translation></message>
    <message><source>Construire une séance de 55 minutes</source><translation>Build a 55-minute lesson</translation></message>
    <message><source>Construis un scénario de 55 minutes pour des élèves de 6e sur [sujet]. Ils devront être capables de [objectif]. Prévois une évaluation formative.</source><translation>Build a 55-minute scenario for 6th-grade students on [topic]. They should be able to [goal]. Include a formative assessment.</translation></message>
    <message><source>Construisons votre scénario.</source><translation>Let’s build your scenario.</translation></message>
    <message><source>Contexte d’enseignement enregistré · Modifier</source><translation>Teaching context saved · Edit</translation></message>
    <message><source>Crée un scénario pédagogique complet à partir de mes documents</source><translation>Create a complete learning scenario from my documents</translation></message>
    <message><source>Crée un scénario pédagogique complet à partir de mes documents : public, acquis d’apprentissage, moments, activités, durées et évaluations. Pose-moi d’abord les questions indispensables auxquelles mes documents ne répondent pas.</source><translation>Create a complete learning scenario from my documents: audience, learning outcomes, moments, activities, durations and assessments. First ask me the essential questions that my documents do not answer.</translation></message>
    <message><source>Document complet (JSON)</source><translation>Full document (JSON)</translation></message>
    <message><source>Document long : seul le début de son texte sera transmis.</source><translation>Long document: only the beginning of its text will be sent.</translation></message>
    <message><source>Décrivez ce que vous souhaitez…</source><translation>Describe what you would like…</translation></message>
    <message><source>Décrivez le public, les objectifs et le temps disponible. Vous pouvez aussi demander une adaptation du scénario ouvert.</source><translation>Describe the audience, the goals and the time available. You can also ask for an adaptation of the open scenario.</translation></message>
    <message><source>Effort de réflexion : %@</source><translation>Reasoning effort: %@</translation></message>
    <message><source>Enregistrer mon contexte d’enseignement (matière, niveau, système scolaire…)</source><translation>Save my teaching context (subject, level, school system…)</translation></message>
    <message><source>Envoyer</source><translation>Send</translation></message>
    <message><source>Envoyer (↩ ou Ctrl+Entrée)</source><translation>Send (↩ or Ctrl+Enter)</translation></message>
    <message><source>Fermer</source><translation>Close</translation></message>
    <message><source>Gérer l’utilisation</source><translation>Manage usage</translation></message>
    <message><source>La proposition est identique au scénario ouvert : il n’y a rien à appliquer.</source><translation>The proposal is identical to the open scenario: there is nothing to apply.</translation></message>
    <message><source>La proposition remplacera le scénario ouvert. Cette opération pourra être annulée.</source><translation>The proposal will replace the open scenario. This can be undone.</translation></message>
    <message><source>Le scénario a été modifié depuis la demande. Vos changements faits entre-temps seront fusionnés avec la proposition ; là où les deux diffèrent, la proposition l’emporte.</source><translation>The scenario was changed since the request. Your changes made in the meantime will be merged with the proposal; where both differ, the proposal wins.</translation></message>
    <message><source>Modifié</source><translation>Modified</translation></message>
    <message><source>Moyen</source><translation>Medium</translation></message>
    <message><source>Nouvelle conversation</source><translation>New Conversation</translation></message>
    <message><source>Plan établi. Rédaction des moments en parallèle : %lld sur %lld</source><translation>Plan ready. Writing the moments in parallel: %lld of %lld</translation></message>
    <message><source>Proposition</source><translation>Proposal</translation></message>
    <message><source>Proposition prête : %@</source><translation>Proposal ready: %@</translation></message>
    <message><source>Préparation de la réponse…</source><translation>Preparing the answer…</translation></message>
    <message><source>Reformule les consignes pour les élèves afin qu’elles soient plus claires et plus courtes.</source><translation>Rephrase the instructions for students so that they are clearer and shorter.</translation></message>
    <message><source>Retirer</source><translation>Remove</translation></message>
    <message><source>Retirer %@</source><translation>Remove %@</translation></message>
    <message><source>Retour pour envoyer ; Maj+Retour pour insérer une nouvelle ligne.</source><translation>Return to send; Shift+Return to insert a new line.</translation></message>
    <message><source>Réduire</source><translation>Show less</translation></message>
    <message><source>Réduit (plus rapide)</source><translation>Low (faster)</translation></message>
    <message><source>Réglages de l’assistant</source><translation>Assistant Settings</translation></message>
    <message><source>Supprimé</source><translation>Removed</translation></message>
    <message><source>Terminé</source><translation>Done</translation></message>
    <message><source>Utilisez un modèle sur votre ordinateur ou connectez un service en ligne.</source><translation>Use a model on your computer or connect an online service.</translation></message>
    <message><source>Version actuelle</source><translation>Current version</translation></message>
    <message><source>moyen</source><translation>medium</translation></message>
    <message><source>réduit</source><translation>low</translation></message>
    <message><source>sans titre</source><translation>untitled</translation></message>
    <message><source>Écarter</source><translation>Discard</translation></message>
    <message><source>Élevé (plus lent)</source><translation>High (slower)</translation></message>
    <message><source>élevé</source><translation>high</translation></message>
</context>
</TS>
