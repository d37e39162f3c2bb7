<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source> — copie</source><translation> — copy</translation></message>
    <message><source>%@ : %@</source><translation>%@: %@</translation></message>
    <message><source>%@ min</source><translation>%@ min</translation></message>
    <message><source>%lld compétence(s) sélectionnée(s)</source><translation>%lld competency(ies) selected</translation></message>
    <message><source>%lld résultat(s)</source><translation>%lld result(s)</translation></message>
    <message><source>AIAS</source><translation>AIAS</translation></message>
    <message><source>Actions de l’activité</source><translation>Activity actions</translation></message>
    <message><source>Actions du moment</source><translation>Moment actions</translation></message>
    <message><source>Activité</source><translation>Activity</translation></message>
    <message><source>Activités</source><translation>Activities</translation></message>
    <message><source>Afficher la sélection</source><translation>Show selection</translation></message>
    <message><source>Ajoutez un moment, partez d’un modèle ou construisez-le avec l’assistant.</source><translation>Add a moment, start from a template or build it with the assistant.</translation></message>
    <message><source>Aucune compétence trouvée</source><translation>No competency found</translation></message>
    <message><source>Choisir les compétences</source><translation>Choose competencies</translation></message>
    <message><source>Descendre</source><translation>Move Down</translation></message>
    <message><source>Domaine</source><translation>Domain</translation></message>
    <message><source>Dupliquer</source><translation>Duplicate</translation></message>
    <message><source>Dupliquer le moment</source><translation>Duplicate Moment</translation></message>
    <message><source>Durée en minutes</source><translation>Duration in minutes</translation></message>
    <message><source>Déplacer, dupliquer ou supprimer le moment</source><translation>Move, duplicate or delete the moment</translation></message>
    <message><source>Déplacer, dupliquer ou supprimer l’activité</source><translation>Move, duplicate or delete the activity</translation></message>
    <message><source>Déposer une activité ici pour la placer à la fin de ce moment</source><translation>Drop an activity here to place it at the end of this moment</translation></message>
    <message><source>Effacer la recherche</source><translation>Clear search</translation></message>
    <message><source>Essayez un autre mot-clé ou élargissez les filtres.</source><translation>Try another keyword or widen the filters.</translation></message>
    <message><source>Glisser pour déplacer le moment</source><translation>Drag to move the moment</translation></message>
    <message><source>Glisser pour déplacer l’activité</source><translation>Drag to move the activity</translation></message>
    <message><source>MOMENT</source><translation>MOMENT</translation></message>
    <message><source>Minutes</source><translation>Minutes</translation></message>
    <message><source>Modifiez les filtres ou désactivez « Afficher la sélection ».</source><translation>Change the filters or turn off “Show selection”.</translation></message>
    <message><source>Moment %lld</source><translation>Moment %lld</translation></message>
    <message><source>Monter</source><translation>Move Up</translation></message>
    <message><source>Notes</source><translation>Notes</translation></message>
    <message><source>Place de l’IA · AIAS 2.1</source><translation>Role of AI · AIAS 2.1</translation></message>
    <message><source>Rechercher par mot-clé, domaine ou code</source><translation>Search by keyword, domain or code</translation></message>
    <message><source>Rechercher une compétence par mot-clé, domaine ou code</source><translation>Search for a competency by keyword, domain or code</translation></message>
    <message><source>Retirer %@</source><translation>Remove %@</translation></message>
    <message><source>Retirer cette compétence</source><translation>Remove this competency</translation></message>
    <message><source>Référentiel</source><translation>Framework</translation></message>
    <message><source>Réinitialiser</source><translation>Reset</translation></message>
    <message><source>Supprimer</source><translation>Delete</translation></message>
    <message><source>Supprimer ce moment et ses activités ?</source><translation>Delete this moment and its activities?</translation></message>
    <message><source>Supprimer cette activité ?</source><translation>Delete this activity?</translation></message>
    <message><source>Supprimer le moment…</source><translation>Delete Moment…</translation></message>
    <message><source>Supprimer…</source><translation>Delete…</translation></message>
    <message><source>Terminé</source><translation>Done</translation></message>
    <message><source>Titre de l’activité</source><translation>Activity title</translation></message>
    <message><source>Titre du moment</source><translation>Moment title</translation></message>
    <message><source>Tous les domaines</source><translation>All domains</translation></message>
    <message><source>Tous les référentiels</source><translation>All frameworks</translation></message>
    <message><source>Type d’apprentissage</source><translation>Learning type</translation></message>
    <message><source>Type d’apprentissage : %@</source><translation>Learning type: %@</translation></message>
    <message><source>Votre scénario commence ici</source><translation>Your scenario starts here</translation></message>
    <message><source>min</source><translation>min</translation></message>
    <message><source>Groupe</source><translation>Group</translation></message>
    <message><source>Enseignement</source><translation>Teaching</translation></message>
    <message><source>Rythme</source><translation>Pace</translation></message>
    <message><source>Modalité</source><translation>Setting</translation></message>
    <message><source>Évaluation</source><translation>Assessment</translation></message>
    <message><source>À définir</source><translation>To be decided</translation></message>
    <message><source>Non pertinent</source><translation>Not applicable</translation></message>
    <message><source>1 — Sans IA</source><translation>1 — No AI</translation></message>
    <message><source>2 — Planification</source><translation>2 — Planning</translation></message>
    <message><source>3 — Collaboration</source><translation>3 — Collaboration</translation></message>
    <message><source>4 — IA intégrale</source><translation>4 — Full AI</translation></message>
    <message><source>5 — Exploration</source><translation>5 — Exploration</translation></message>
    <message><source>Objectifs du moment</source><translation>Moment objectives</translation></message>
    <message><source>Intentions pédagogiques</source><translation>Pedagogical intentions</translation></message>
    <message><source>Notes de l’enseignant</source><translation>Teacher notes</translation></message>
    <message><source>Description de l’activité</source><translation>Activity description</translation></message>
    <message><source>Consignes pour les élèves</source><translation>Instructions for students</translation></message>
    <message><source>Notes de l’activité</source><translation>Activity notes</translation></message>
    <message><source>Créer un moment</source><translation>Create a moment</translation></message>
    <message><source>Modèles</source><translation>Templates</translation></message>
    <message><source>Assistant IA</source><translation>AI Assistant</translation></message>
    <message><source>Déplacer vers</source><translation>Move to</translation></message>
    <message><source>Activité %lld du moment %lld</source><translation>Activity %lld of moment %lld</translation></message>
    <message><source>Titre de l’activité %lld du moment %lld</source><translation>Title of activity %lld of moment %lld</translation></message>
    <message><source>Actions de l’activité %lld du moment %lld</source><translation>Actions of activity %lld of moment %lld</translation></message>
    <message><source>Titre du moment %lld</source><translation>Title of moment %lld</translation></message>
    <message><source>Actions du moment %lld</source><translation>Actions of moment %lld</translation></message>
</context>
</TS>
