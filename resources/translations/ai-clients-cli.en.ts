<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Impossible de lancer %@. Vérifiez son installation.</source><translation>%@ could not be started. Check its installation.</translation></message>
    <message><source>%@ met trop de temps à répondre. Réessayez.</source><translation>%@ is taking too long to respond. Try again.</translation></message>
    <message><source>La réponse de %@ est trop volumineuse.</source><translation>The response from %@ is too large.</translation></message>
    <message><source>Installez Claude Code pour connecter votre compte Claude, puis réessayez.</source><translation>Install Claude Code to connect your Claude account, then try again.</translation></message>
    <message><source>Claude Code n’a pas renvoyé son état de connexion. Mettez-le à jour, puis réessayez.</source><translation>Claude Code did not return its sign-in status. Update it, then try again.</translation></message>
    <message><source>Claude Code utilise une clé API ou un fournisseur externe. Connectez votre compte Claude pour utiliser cette option.</source><translation>Claude Code is using an API key or an external provider. Connect your Claude account to use this option.</translation></message>
    <message><source>La connexion Claude n’a pas été terminée. Réessayez dans les réglages.</source><translation>The Claude sign-in was not completed. Try again in the settings.</translation></message>
    <message><source>Connectez votre compte Claude dans les réglages de l’assistant.</source><translation>Connect your Claude account in the assistant settings.</translation></message>
    <message><source>Claude Code n’a pas pu préparer la proposition. Vérifiez votre connexion et votre quota, ou mettez Claude Code à jour.</source><translation>Claude Code could not prepare the proposal. Check your connection and your quota, or update Claude Code.</translation></message>
    <message><source>Installez %@, puis réessayez.</source><translation>Install %@, then try again.</translation></message>
    <message><source>Connectez votre compte dans les réglages de l’assistant (%@).</source><translation>Connect your account in the assistant settings (%@).</translation></message>
    <message><source>%@ a refusé la demande (code %lld). Vérifiez votre connexion, votre quota et la version de l’outil.</source><translation>%@ refused the request (code %lld). Check your connection, your quota and the tool’s version.</translation></message>
    <message><source>La réponse du service est trop volumineuse.</source><translation>The service’s response is too large.</translation></message>
    <message><source>Réponse ACP invalide.</source><translation>Invalid ACP response.</translation></message>
    <message><source>%@ s’est arrêté. Vérifiez son installation et votre connexion.</source><translation>%@ stopped. Check its installation and your connection.</translation></message>
    <message><source>Version ACP incompatible. Mettez %@ à jour.</source><translation>Incompatible ACP version. Update %@.</translation></message>
    <message><source>%@ ne propose pas la connexion par compte attendue. Mettez-le à jour et connectez-vous dans son interface officielle.</source><translation>%@ does not offer the expected account sign-in. Update it and sign in through its official interface.</translation></message>
    <message><source>%@ n’a pas ouvert de conversation.</source><translation>%@ did not open a conversation.</translation></message>
    <message><source>La connexion Grok n’a pas été terminée.</source><translation>The Grok sign-in was not completed.</translation></message>
    <message><source>Aucun modèle fourni par le compte. Mettez l’outil officiel à jour et vérifiez votre abonnement.</source><translation>The account offers no model. Update the official tool and check your subscription.</translation></message>
    <message><source>Ce modèle n’est plus disponible. Actualisez les modèles dans les réglages.</source><translation>This model is no longer available. Refresh the models in the settings.</translation></message>
    <message><source>La réponse de %@ est incomplète. Vérifiez votre quota, puis réessayez.</source><translation>The response from %@ is incomplete. Check your quota, then try again.</translation></message>
</context>
</TS>
