<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Le modèle n’a pas renvoyé de texte utilisable. Réessayez ou choisissez un autre modèle dans les réglages.</source><translation>The model did not return usable text. Try again or choose another model in the settings.</translation></message>
    <message><source>Choisissez un modèle dans les réglages de l’assistant.</source><translation>Choose a model in the assistant settings.</translation></message>
    <message><source>Regroupe au plus %lld appels par tour.</source><translation>Group at most %lld calls per turn.</translation></message>
    <message><source>(devenu scenario)</source><translation>(now scenario)</translation></message>
    <message><source>L’enseignant n’a reçu ni ce message ni la proposition rejetée. Fournis maintenant la proposition corrigée (kind=proposal avec scenario), ou ta question s’il manque vraiment une information.</source><translation>The teacher received neither this message nor the rejected proposal. Now provide the corrected proposal (kind=proposal with scenario), or your question if information is really missing.</translation></message>
    <message><source>Renvoie un seul objet JSON conforme au protocole, sans texte autour.</source><translation>Return a single JSON object that follows the protocol, with no text around it.</translation></message>
    <message><source>Proposition prête : %@, %lld moments, %@ min.</source><translation>Proposal ready: %@, %lld moments, %@ min.</translation></message>
    <message><source>La proposition refusée est maintenant scenario, avec ses identifiants. Corrige seulement l’erreur : renvoie par leur id les éléments concernés, sans réécrire le reste.</source><translation>The rejected proposal is now scenario, with its identifiers. Fix only the error: send back the affected elements by their id, without rewriting the rest.</translation></message>
    <message><source>Corrige le plan, ou fournis la proposition complète (kind=proposal) en rédigeant toi-même ses moments.</source><translation>Fix the plan, or provide the complete proposal (kind=proposal) by writing its moments yourself.</translation></message>
    <message><source>Le plan doit contenir scenario, avec meta et sessions.</source><translation>The plan must contain scenario, with meta and sessions.</translation></message>
    <message><source>Le scénario proposé doit être un objet JSON.</source><translation>The proposed scenario must be a JSON object.</translation></message>
    <message><source>L’assistant n’a pas terminé sa proposition dans le nombre d’étapes prévu. Précisez votre demande ou demandez une modification plus courte.</source><translation>The assistant did not finish its proposal within the allowed number of steps. Make your request more specific or ask for a shorter change.</translation></message>
    <message><source>Le plan doit contenir sessions, la liste de ses moments.</source><translation>The plan must contain sessions, the list of its moments.</translation></message>
    <message><source>Chaque moment du plan doit être un objet.</source><translation>Each moment of the plan must be an object.</translation></message>
    <message><source>Chaque moment à rédiger indique title, duration (minutes, nombre positif) et outline.</source><translation>Each moment to write gives title, duration (minutes, a positive number) and outline.</translation></message>
    <message><source>Le plan compte plus de %lld moments à rédiger : regroupe-les.</source><translation>The plan has more than %lld moments to write: group them.</translation></message>
    <message><source>Renvoie activities, la liste complète des activités de ce moment.</source><translation>Return activities, the complete list of this moment’s activities.</translation></message>
    <message><source>Les activités durent %@ min au lieu des %@ min prévues pour ce moment.</source><translation>The activities last %@ min instead of the %@ min planned for this moment.</translation></message>
    <message><source>La rédaction du moment « %@ » a échoué : %@</source><translation>Writing the moment “%@” failed: %@</translation></message>
</context>
</TS>
