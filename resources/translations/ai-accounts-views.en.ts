<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Compte et modèle</source><translation>Account and model</translation></message>
    <message><source>Compte</source><translation>Account</translation></message>
    <message><source>Gérer l’utilisation</source><translation>Manage usage</translation></message>
    <message><source>Modèle</source><translation>Model</translation></message>
    <message><source>Réduit (plus rapide)</source><translation>Low (faster)</translation></message>
    <message><source>Moyen</source><translation>Medium</translation></message>
    <message><source>Élevé (plus lent)</source><translation>High (slower)</translation></message>
    <message><source>Effort de réflexion</source><translation>Reasoning effort</translation></message>
    <message><source>Connexion en cours…</source><translation>Connecting…</translation></message>
    <message><source>Autre compte</source><translation>Another account</translation></message>
    <message><source>Se déconnecter</source><translation>Sign out</translation></message>
    <message><source>Retirer ce compte de l’application</source><translation>Remove this account from the application</translation></message>
    <message><source>Votre scénario est transmis au service choisi lorsque vous sollicitez l’assistant.</source><translation>Your scenario is sent to the chosen service when you call on the assistant.</translation></message>
    <message><source>Actualiser</source><translation>Refresh</translation></message>
    <message><source>Continuer avec %@</source><translation>Continue with %@</translation></message>
    <message><source>Continuer avec Claude</source><translation>Continue with Claude</translation></message>
    <message><source>Actualiser les modèles</source><translation>Refresh models</translation></message>
    <message><source>Autoriser mon abonnement</source><translation>Allow my subscription</translation></message>
    <message><source>Continuer avec ChatGPT</source><translation>Continue with ChatGPT</translation></message>
    <message><source>Compte ChatGPT</source><translation>ChatGPT account</translation></message>
    <message><source>Abonnement ChatGPT activé</source><translation>ChatGPT subscription enabled</translation></message>
    <message><source>Autorisation de l’abonnement nécessaire</source><translation>Subscription permission needed</translation></message>
    <message><source>Compte Claude</source><translation>Claude account</translation></message>
    <message><source>Connexion</source><translation>Connection</translation></message>
    <message><source>Choisir un modèle…</source><translation>Choose a model…</translation></message>
    <message><source>Installez %@, puis connectez votre compte dans le navigateur. Les droits et quotas de votre abonnement s’appliquent.</source><translation>Install %@, then sign in to your account in the browser. The rights and quotas of your subscription apply.</translation></message>
    <message><source>La connexion s’ouvre dans votre navigateur. L’accès à l’abonnement dépend de votre compte et de votre autorisation.</source><translation>Sign-in opens in your browser. Access to the subscription depends on your account and your permission.</translation></message>
    <message><source>Une version récente de Claude Code est nécessaire. L’application ne lit ni ne conserve ses jetons.</source><translation>A recent version of Claude Code is needed. The application neither reads nor keeps its tokens.</translation></message>
    <message><source>L’effort réduit répond le plus vite. Un effort plus élevé laisse le modèle réfléchir plus longtemps avant d’écrire : utile pour une demande complexe, il allonge l’attente et consomme davantage votre quota.</source><translation>Low effort answers fastest. Higher effort lets the model think longer before writing: useful for a complex request, it makes you wait longer and uses more of your quota.</translation></message>
    <message><source>Avec votre compte</source><translation>With your account</translation></message>
    <message><source>Sur cet ordinateur</source><translation>On this computer</translation></message>
    <message><source>Avec une clé API</source><translation>With an API key</translation></message>
    <message><source>Service</source><translation>Service</translation></message>
    <message><source>Adresse du serveur</source><translation>Server address</translation></message>
    <message><source>Clé API</source><translation>API key</translation></message>
    <message><source>La clé est enregistrée dans le trousseau du système lors de la connexion.</source><translation>The key is saved in the system keyring when you connect.</translation></message>
    <message><source>Connectez le service pour afficher ses modèles.</source><translation>Connect the service to show its models.</translation></message>
    <message><source>Connexion…</source><translation>Connecting…</translation></message>
    <message><source>Options avancées</source><translation>Advanced options</translation></message>
    <message><source>Clé API (si nécessaire)</source><translation>API key (if needed)</translation></message>
    <message><source>Saisir le modèle manuellement</source><translation>Enter the model by hand</translation></message>
    <message><source>Nom du modèle</source><translation>Model name</translation></message>
    <message><source>Supprimer la clé enregistrée</source><translation>Delete the saved key</translation></message>
    <message><source>Rétablir l’adresse par défaut</source><translation>Restore the default address</translation></message>
    <message><source>Vérifier la connexion</source><translation>Check the connection</translation></message>
    <message><source>Réessayer</source><translation>Try again</translation></message>
    <message><source>Connecter</source><translation>Connect</translation></message>
    <message><source>Utilisez votre compte avec %@, sans clé API.</source><translation>Use your account with %@, without an API key.</translation></message>
    <message><source>Utilisez votre abonnement ChatGPT, sans clé API.</source><translation>Use your ChatGPT subscription, without an API key.</translation></message>
    <message><source>Connectez votre compte avec Claude Code. Il gère lui-même votre connexion.</source><translation>Connect your account with Claude Code. It manages your sign-in itself.</translation></message>
    <message><source>Ouvrez Ollama avec un modèle téléchargé. Ses modèles sont détectés automatiquement.</source><translation>Open Ollama with a downloaded model. Its models are detected automatically.</translation></message>
    <message><source>Chargez un modèle dans LM Studio et activez son serveur local.</source><translation>Load a model in LM Studio and turn on its local server.</translation></message>
    <message><source>Facturé à l’usage par Anthropic, indépendamment d’un abonnement Claude Pro ou Max.</source><translation>Billed by usage by Anthropic, separately from a Claude Pro or Max subscription.</translation></message>
    <message><source>Google AI Studio propose une offre gratuite aux quotas limités ; au-delà, l’usage est facturé par Google.</source><translation>Google AI Studio offers a free tier with limited quotas; beyond it, usage is billed by Google.</translation></message>
    <message><source>Installer Claude Code</source><translation>Install Claude Code</translation></message>
    <message><source>Installer %@</source><translation>Install %@</translation></message>
    <message><source>Obtenir une clé API</source><translation>Get an API key</translation></message>
    <message><source>Le test envoie un bref message, sans votre scénario. Le service peut le facturer.</source><translation>The test sends a short message, without your scenario. The service may bill it.</translation></message>
    <message><source>La détection récupère la liste des modèles sans envoyer votre scénario.</source><translation>Detection fetches the list of models without sending your scenario.</translation></message>
    <message><source>Les demandes et votre scénario restent sur cet ordinateur.</source><translation>Requests and your scenario stay on this computer.</translation></message>
    <message><source>Votre scénario sera transmis à ce service uniquement lorsque vous solliciterez l’assistant.</source><translation>Your scenario will be sent to this service only when you call on the assistant.</translation></message>
    <message><source>Mon contexte d’enseignement</source><translation>My teaching context</translation></message>
    <message><source>Exemple :
J’enseigne le français au collège en France (cycle 3 et 4), surtout en 6e.
Séances de 55 minutes, classes de 25 élèves, vidéoprojecteur et tablettes.
Référentiels : Socle commun et CRCN/Pix.
Je privilégie le travail en îlots et des consignes courtes.</source><translation>Example:
I teach French in a lower secondary school in France (cycles 3 and 4), mostly year 7.
55-minute lessons, classes of 25 pupils, projector and tablets.
Frameworks: Socle commun and CRCN/Pix.
I favour group tables and short instructions.</translation></message>
    <message><source>Matière, niveaux, système scolaire, durée des séances, effectifs, équipement, référentiels, habitudes… L’assistant et l’Aide IA en tiennent compte sans vous les redemander ; une demande précise reste prioritaire. Ce texte est transmis au service choisi avec chaque demande.</source><translation>Subject, levels, school system, lesson length, class sizes, equipment, frameworks, habits… The assistant and AI Help take them into account without asking again; a specific request still comes first. This text is sent to the chosen service with every request.</translation></message>
    <message><source>Assistant IA</source><translation>AI Assistant</translation></message>
</context>
</TS>
