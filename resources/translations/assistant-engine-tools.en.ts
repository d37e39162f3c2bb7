<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Cet outil n’est pas disponible dans Lumetra.</source><translation>This tool is not available in Lumetra.</translation></message>
    <message><source>Catalogue inconnu. Utilisez frameworks, competencies, school_systems, school_levels ou bloom.</source><translation>Unknown catalog. Use frameworks, competencies, school_systems, school_levels or bloom.</translation></message>
    <message><source>Choisissez un référentiel du catalogue frameworks avant de chercher ses compétences.</source><translation>Choose a framework from the frameworks catalog before searching its competencies.</translation></message>
    <message><source>Choisissez un domaine appartenant au référentiel sélectionné.</source><translation>Choose a domain that belongs to the selected framework.</translation></message>
    <message><source>Choisissez un système scolaire du catalogue school_systems.</source><translation>Choose a school system from the school_systems catalog.</translation></message>
    <message><source>La position demandée est invalide.</source><translation>The requested position is invalid.</translation></message>
    <message><source>Choisissez une catégorie et un verbe du catalogue Bloom et formulez un acquis observable.</source><translation>Choose a category and a verb from the Bloom catalog and write an observable learning outcome.</translation></message>
    <message><source>Le nouveau moment doit avoir un titre et des activités complètes.</source><translation>The new moment must have a title and complete activities.</translation></message>
    <message><source>Définissez le type, l’enseignement, AIAS, la description et les consignes des nouvelles activités.</source><translation>Set the type, teaching mode, AIAS, description and instructions of new activities.</translation></message>
    <message><source>Précisez l’activité et uniquement les champs modifiables ; son identifiant doit être conservé.</source><translation>Specify the activity and only editable fields; its ID must be kept.</translation></message>
    <message><source>Cette activité n’existe pas dans le scénario préparé.</source><translation>This activity does not exist in the prepared scenario.</translation></message>
    <message><source>Structure et identifiants ; la qualité pédagogique reste à apprécier.</source><translation>Structure and IDs; pedagogical quality remains to be assessed.</translation></message>
    <message><source>Une compétence ajoutée est inconnue. Consultez le catalogue et utilisez son identifiant exact.</source><translation>An added competency is unknown. Check the catalog and use its exact ID.</translation></message>
    <message><source>Les acquis d’apprentissage doivent être une liste.</source><translation>Learning outcomes must be a list.</translation></message>
    <message><source>Acquis refusé (catégorie « %@ », verbe « %@ ») : un acquis ajouté ou modifié doit utiliser une catégorie et un verbe de Bloom connus et un texte observable.</source><translation>Outcome rejected (category “%@”, verb “%@”): an added or changed outcome must use a known Bloom category and verb and an observable text.</translation></message>
    <message><source>Le système scolaire et le niveau doivent correspondre aux identifiants du catalogue.</source><translation>The school system and level must match the catalog IDs.</translation></message>
</context>
</TS>
