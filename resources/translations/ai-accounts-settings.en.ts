<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Aucun modèle disponible pour ce compte ChatGPT.</source><translation>No model is available for this ChatGPT account.</translation></message>
    <message><source>ChatGPT est prêt. Votre abonnement est utilisé.</source><translation>ChatGPT is ready. Your subscription is used.</translation></message>
    <message><source>Reconnectez votre compte dans Claude Code.</source><translation>Sign in to your account again in Claude Code.</translation></message>
    <message><source>Claude est prêt avec votre compte Claude Code.</source><translation>Claude is ready with your Claude Code account.</translation></message>
    <message><source>Compte connecté via %@. Les modèles et quotas dépendent de votre abonnement.</source><translation>Account connected through %@. Models and quotas depend on your subscription.</translation></message>
    <message><source>Compte connecté. Autorisez l’utilisation de votre abonnement pour activer l’assistant.</source><translation>Account connected. Allow the use of your subscription to turn on the assistant.</translation></message>
    <message><source>Compte ChatGPT déconnecté.</source><translation>ChatGPT account signed out.</translation></message>
    <message><source>Compte retiré de l’application. Votre connexion dans Claude Code est conservée.</source><translation>Account removed from the application. Your sign-in in Claude Code is kept.</translation></message>
    <message><source>Compte retiré de l’application. Votre connexion dans %@ est conservée.</source><translation>Account removed from the application. Your sign-in in %@ is kept.</translation></message>
    <message><source>Collez votre clé API pour connecter ce service.</source><translation>Paste your API key to connect this service.</translation></message>
    <message><source>Connexion vérifiée. Votre modèle est prêt.</source><translation>Connection checked. Your model is ready.</translation></message>
    <message><source>Service connecté. Votre modèle est sélectionné.</source><translation>Service connected. Your model is selected.</translation></message>
    <message><source>Service connecté. Choisissez votre modèle.</source><translation>Service connected. Choose your model.</translation></message>
    <message><source>Aucun modèle disponible. Téléchargez et chargez un modèle dans %@, puis actualisez.</source><translation>No model available. Download and load a model in %@, then refresh.</translation></message>
    <message><source>Aucun modèle de conversation disponible. Vérifiez les accès de votre compte ou saisissez un modèle dans les options avancées.</source><translation>No chat model available. Check your account’s access or enter a model in the advanced options.</translation></message>
    <message><source>Clé supprimée du trousseau du système.</source><translation>Key removed from the system keyring.</translation></message>
</context>
</TS>
