<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Tout</source><translation>All</translation></message>
    <message><source>Aide</source><translation>Help</translation></message>
    <message><source>Modèles</source><translation>Templates</translation></message>
    <message><source>Scénarios partagés</source><translation>Shared scenarios</translation></message>
    <message><source>Compétences</source><translation>Competencies</translation></message>
    <message><source>Prompts</source><translation>Prompts</translation></message>
    <message><source>Références</source><translation>References</translation></message>
    <message><source>Autres pages</source><translation>Other pages</translation></message>
    <message><source>Accueil</source><translation>Home</translation></message>
    <message><source>À propos</source><translation>About</translation></message>
    <message><source>Nouveautés</source><translation>What’s new</translation></message>
    <message><source>Taxonomie de Bloom</source><translation>Bloom’s taxonomy</translation></message>
    <message><source>Cadre conversationnel</source><translation>Conversational framework</translation></message>
    <message><source>Learning design</source><translation>Learning design</translation></message>
    <message><source>Conditions et licences</source><translation>Terms and licences</translation></message>
    <message><source>Informations légales</source><translation>Legal information</translation></message>
    <message><source>Confidentialité</source><translation>Privacy</translation></message>
    <message><source>Page sans titre</source><translation>Untitled page</translation></message>
    <message><source>La recherche du site est indisponible pour le moment.</source><translation>The site search is unavailable for the moment.</translation></message>
    <message><source>Saisissez au moins deux caractères pour lancer la recherche.</source><translation>Type at least two characters to start the search.</translation></message>
    <message><source>Recherche en cours…</source><translation>Searching…</translation></message>
    <message><source>Une partie de la recherche est indisponible ; les résultats disponibles sont affichés.</source><translation>Part of the search is unavailable; the available results are shown.</translation></message>
    <message><source>Aucun résultat pour « %@ ».</source><translation>No results for “%@”.</translation></message>
    <message><source>1 résultat</source><translation>1 result</translation></message>
    <message><source>%@ résultats</source><translation>%@ results</translation></message>
    <message><source>Au moins %@</source><translation>At least %@</translation></message>
    <message><source>Rechercher</source><translation>Search</translation></message>
    <message><source>Aide, modèles, scénarios partagés, compétences, prompts et références de %@ (Ctrl+Alt+F)</source><translation>Help, templates, shared scenarios, competencies, prompts and references of %@ (Ctrl+Alt+F)</translation></message>
    <message><source>Rechercher sur %@ : aide, modèles, scénarios partagés…</source><translation>Search %@: help, templates, shared scenarios…</translation></message>
    <message><source>Effacer la recherche</source><translation>Clear search</translation></message>
    <message><source>Filtrer par catégorie</source><translation>Filter by category</translation></message>
    <message><source>Recherche sur le site</source><translation>Site search</translation></message>
    <message><source>Ouvrir dans le navigateur</source><translation>Open in Browser</translation></message>
    <message><source>Copier le lien</source><translation>Copy Link</translation></message>
    <message><source>Ouvre la page sur %@</source><translation>Opens the page on %@</translation></message>
    <message><source>Afficher plus de résultats</source><translation>Show more results</translation></message>
</context>
</TS>
