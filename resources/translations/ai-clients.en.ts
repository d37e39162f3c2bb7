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
    <message><source>Vérifiez votre clé API et les autorisations du modèle.</source><translation>Check your API key and the model’s permissions.</translation></message>
    <message><source>Vérifiez l’adresse ou le modèle. Si la liste est indisponible, saisissez le modèle dans les options avancées.</source><translation>Check the address or the model. If the list is unavailable, enter the model in the advanced options.</translation></message>
    <message><source>Quota ou limite de requêtes atteint. Réessayez plus tard.</source><translation>Quota or rate limit reached. Try again later.</translation></message>
    <message><source>Redirection refusée. Indiquez directement l’adresse finale.</source><translation>Redirect refused. Enter the final address directly.</translation></message>
    <message><source>Le serveur IA n’a pas pu traiter la demande.</source><translation>The AI server could not process the request.</translation></message>
    <message><source>Ouvrez %@ et démarrez son serveur, puis réessayez.</source><translation>Open %@ and start its server, then try again.</translation></message>
    <message><source>Vérifiez votre connexion et l’adresse du service.</source><translation>Check your connection and the service address.</translation></message>
    <message><source>Impossible de joindre le service. %@</source><translation>Cannot reach the service. %@</translation></message>
    <message><source>%@ a répondu autre chose qu’une réponse de modèle.</source><translation>%@ answered with something other than a model reply.</translation></message>
    <message><source>Le modèle local met trop de temps à répondre. Raccourcissez la demande ou choisissez un modèle plus léger.</source><translation>The local model is taking too long to respond. Shorten the request or choose a lighter model.</translation></message>
    <message><source>Le service met trop de temps à répondre. Réessayez dans un instant.</source><translation>The service is taking too long to respond. Try again in a moment.</translation></message>
    <message><source>Votre %@ n’est pas connecté à Internet.</source><translation>Your %@ is not connected to the Internet.</translation></message>
    <message><source>ordinateur</source><translation>computer</translation></message>
    <message><source>La réponse IA est trop volumineuse ou invalide.</source><translation>The AI response is too large or invalid.</translation></message>
    <message><source>%@ n’a pas pu terminer la réponse. Réessayez ou choisissez un autre modèle.</source><translation>%@ could not finish the response. Try again or choose another model.</translation></message>
    <message><source>Le modèle s’est emballé sans terminer sa réponse. Réessayez ou choisissez un autre modèle.</source><translation>The model ran away without finishing its response. Try again or choose another model.</translation></message>
    <message><source>La réponse dépasse la capacité du modèle. Demandez une modification plus courte ou choisissez un autre modèle.</source><translation>The response exceeds the model’s capacity. Ask for a shorter change or choose another model.</translation></message>
    <message><source>La réponse du modèle est incomplète. Réessayez.</source><translation>The model’s response is incomplete. Try again.</translation></message>
    <message><source>Le modèle n’a pas renvoyé de réponse.</source><translation>The model returned no response.</translation></message>
    <message><source>Connectez votre compte avec Claude Code dans les réglages.</source><translation>Connect your account with Claude Code in the settings.</translation></message>
    <message><source>Le service n’a pas renvoyé de liste de modèles. Vous pouvez saisir un modèle dans les options avancées.</source><translation>The service returned no model list. You can enter a model in the advanced options.</translation></message>
    <message><source>Connectez votre compte Claude.</source><translation>Connect your Claude account.</translation></message>
    <message><source>Le modèle n’a pas répondu. Vérifiez son nom ou choisissez un autre modèle.</source><translation>The model did not respond. Check its name or choose another model.</translation></message>
    <message><source>Lecture du trousseau du système impossible (%lld).</source><translation>Could not read the system keyring (%lld).</translation></message>
    <message><source>Suppression de la clé impossible (%lld).</source><translation>Could not delete the key (%lld).</translation></message>
    <message><source>Enregistrement dans le trousseau du système impossible (%lld).</source><translation>Could not save to the system keyring (%lld).</translation></message>
</context>
</TS>
