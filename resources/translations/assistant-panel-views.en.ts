<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>%@ min · %lld activités</source><translation>%@ min · %lld activities</translation></message>
    <message><source>%@ · %@ min</source><translation>%@ · %@ min</translation></message>
    <message><source>%lld activité(s) inchangée(s) masquée(s)</source><translation>%lld unchanged activity(ies) hidden</translation></message>
    <message><source>%lld modification(s) proposée(s)</source><translation>%lld proposed change(s)</translation></message>
    <message><source>Afficher seulement les modifications</source><translation>Show only changes</translation></message>
    <message><source>Afficher tout (%@ caractères)</source><translation>Show all (%@ characters)</translation></message>
    <message><source>Ajouter des fichiers</source><translation>Add files</translation></message>
    <message><source>Ajouter des fichiers (PDF, Word, PowerPoint, Excel, texte)</source><translation>Add files (PDF, Word, PowerPoint, Excel, text)</translation></message>
    <message><source>Ajoutez une consigne (facultatif)…</source><translation>Add an instruction (optional)…</translation></message>
    <message><source>Ajouté</source><translation>Added</translation></message>
    <message><source>Aperçu de la proposition</source><translation>Proposal Preview</translation></message>
    <message><source>Appliquer</source><translation>Apply</translation></message>
    <message><source>Arrêter</source><translation>Stop</translation></message>
    <message><source>Aucun moment ni activité ne change de ce côté.</source><translation>No moment or activity changes on this side.</translation></message>
    <message><source>Document complet (JSON)</source><translation>Full document (JSON)</translation></message>
    <message><source>Document long : seul le début de son texte sera transmis.</source><translation>Long document: only the beginning of its text will be sent.</translation></message>
    <message><source>Décrivez ce que vous souhaitez…</source><translation>Describe what you would like…</translation></message>
    <message><source>Envoyer</source><translation>Send</translation></message>
    <message><source>Envoyer (↩ ou Ctrl+Entrée)</source><translation>Send (↩ or Ctrl+Enter)</translation></message>
    <message><source>Fermer</source><translation>Close</translation></message>
    <message><source>La proposition est identique au scénario ouvert : il n’y a rien à appliquer.</source><translation>The proposal is identical to the open scenario: there is nothing to apply.</translation></message>
    <message><source>La proposition remplacera le scénario ouvert. Cette opération pourra être annulée.</source><translation>The proposal will replace the open scenario. This can be undone.</translation></message>
    <message><source>Le scénario a été modifié depuis la demande. Seules les modifications proposées seront appliquées ; les changements faits entre-temps sont conservés.</source><translation>The scenario was changed since the request. Only the proposed changes will be applied; the changes made in the meantime are kept.</translation></message>
    <message><source>Modifié</source><translation>Modified</translation></message>
    <message><source>Proposition</source><translation>Proposal</translation></message>
    <message><source>Retirer</source><translation>Remove</translation></message>
    <message><source>Retirer %@</source><translation>Remove %@</translation></message>
    <message><source>Retour pour envoyer ; Maj+Retour pour insérer une nouvelle ligne.</source><translation>Return to send; Shift+Return to insert a new line.</translation></message>
    <message><source>Réduire</source><translation>Show less</translation></message>
    <message><source>Supprimé</source><translation>Removed</translation></message>
    <message><source>Version actuelle</source><translation>Current version</translation></message>
</context>
</TS>
