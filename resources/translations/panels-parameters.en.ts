<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Paramètres du scénario</source><translation>Scenario settings</translation></message>
    <message><source>Objectifs de la formation</source><translation>Training objectives</translation></message>
    <message><source>Durée prévue</source><translation>Planned duration</translation></message>
    <message><source>Jours prévus</source><translation>Planned days</translation></message>
    <message><source>Heures prévues</source><translation>Planned hours</translation></message>
    <message><source>Minutes prévues</source><translation>Planned minutes</translation></message>
    <message><source>Durée conçue</source><translation>Designed duration</translation></message>
    <message><source>1 jour =</source><translation>1 day =</translation></message>
    <message><source>Heures par jour</source><translation>Hours per day</translation></message>
    <message><source>heures</source><translation>hours</translation></message>
    <message><source>Contexte</source><translation>Context</translation></message>
    <message><source>Mode</source><translation>Mode</translation></message>
    <message><source>Présentiel</source><translation>Face to face</translation></message>
    <message><source>Distanciel</source><translation>Online</translation></message>
    <message><source>Système / classification</source><translation>System / classification</translation></message>
    <message><source>Taille du groupe</source><translation>Group size</translation></message>
    <message><source>Ex. 24 élèves</source><translation>E.g. 24 students</translation></message>
    <message><source>Concepteur(s)</source><translation>Designer(s)</translation></message>
    <message><source>Facultatif</source><translation>Optional</translation></message>
    <message><source>Enseignant(s)</source><translation>Teacher(s)</translation></message>
    <message><source>Formulez un acquis observable à partir de la taxonomie de Bloom.</source><translation>Write an observable outcome based on Bloom’s taxonomy.</translation></message>
    <message><source>Modifier le niveau de Bloom et le verbe</source><translation>Change the Bloom level and the verb</translation></message>
    <message><source>L’élève sera capable de…</source><translation>The student will be able to…</translation></message>
    <message><source>Retirer l’acquis</source><translation>Remove the outcome</translation></message>
    <message><source>Ajouter un acquis</source><translation>Add an outcome</translation></message>
    <message><source>Impossible de charger la taxonomie de Bloom.</source><translation>Cannot load Bloom’s taxonomy.</translation></message>
    <message><source>Niveau de Bloom</source><translation>Bloom level</translation></message>
    <message><source>Choisir un verbe</source><translation>Choose a verb</translation></message>
    <message><source>Verbe</source><translation>Verb</translation></message>
    <message><source>Aucune activité</source><translation>No activities</translation></message>
    <message><source>%@ : %@ min</source><translation>%@: %@ min</translation></message>
    <message><source>Titre du scénario</source><translation>Scenario title</translation></message>
    <message><source>Durée</source><translation>Duration</translation></message>
    <message><source>Annuler</source><translation>Cancel</translation></message>
    <message><source>Fermer</source><translation>Close</translation></message>
    <message><source>%@ min</source><translation>%@ min</translation></message>
    <message><source>Description</source><translation>Description</translation></message>
    <message><source>Commande institutionnelle</source><translation>Institutional brief</translation></message>
    <message><source>Acquis d’apprentissage</source><translation>Learning outcomes</translation></message>
    <message><source>Matériel enseignant</source><translation>Teacher materials</translation></message>
    <message><source>Enregistrer</source><translation>Save</translation></message>
    <message><source>Sans titre</source><translation>Untitled</translation></message>
    <message><source>Hybride</source><translation>Hybrid</translation></message>
    <message><source>À définir</source><translation>To be decided</translation></message>
    <message><source>Terminé</source><translation>Done</translation></message>
    <message><source>Niveau</source><translation>Level</translation></message>
</context>
</TS>
