// A real OpenID provider for the sign-in tests: discovery, JWKS, authorization with PKCE, token
// exchange, refresh and revocation, with RS256 tokens. The issuer is the product's own address;
// the tests reach this server through their transport seam. Prints the port once listening.
// Each line "tamper KIND" on standard input spoils the next ID token it hands out and is answered
// "ok"; the server ends when its standard input closes.
import { generateKeyPairSync, randomUUID, sign } from 'node:crypto';
import { createServer } from 'node:http';
import { createInterface } from 'node:readline';
import { OAuth2Server } from 'oauth2-mock-server';

const issuer = process.argv[2];
const provider = new OAuth2Server();
await provider.issuer.keys.generate('RS256');
provider.issuer.url = issuer;
const service = provider.service;

// As with a real provider, a refresh token is good for one refresh and ends with its revocation.
const liveRefreshTokens = new Set();
let tamper = null;

const strayKey = generateKeyPairSync('rsa', { modulusLength: 2048 }).privateKey;
const part = (value) => Buffer.from(JSON.stringify(value)).toString('base64url');
const claimTampers = {
    kid: (token) => { token.header.kid = 'stray-key'; },
    issuer: (token) => { token.payload.iss = 'https://issuer.example.test'; },
    audience: (token) => { token.payload.aud = 'another-client'; },
    expiry: (token) => { token.payload.exp = Math.floor(Date.now() / 1000) - 1; },
    nonce: (token) => { token.payload.nonce = 'another-nonce'; },
    subject: (token) => { token.payload.sub = 'someone-else'; },
};
const signedTampers = {
    signature: ([h, p, s]) => [h, p, (s[0] === 'A' ? 'B' : 'A') + s.slice(1)],
    alphabet: ([h, p, s]) => [h, p, `*${s.slice(1)}`],
    key: ([h, p]) => [h, p, sign('sha256', Buffer.from(`${h}.${p}`), strayKey).toString('base64url')],
    'alg-none': ([h, p]) => {
        const { kid } = JSON.parse(Buffer.from(h, 'base64url'));
        return [part({ alg: 'none', kid }), p, ''];
    },
};

// Dynamic registration: the placeholder client gets an identifier of its own.
service.on('beforeAuthorizeRedirect', (redirect, req) => {
    const asked = req.query.client_id;
    redirect.url.searchParams.set('client_id', asked === 'dynamic_agent_client' ? 'lumetra-app' : asked);
});
service.on('beforeTokenSigning', (token) => {
    // Tokens of one second would otherwise be the same bytes.
    token.payload.jti = randomUUID();
    // The ID token is the one without a scope claim.
    if (token.payload.scope === undefined && claimTampers[tamper])
        claimTampers[tamper](token);
});
service.on('beforeResponse', (response, req) => {
    if (req.body.grant_type === 'refresh_token' && !liveRefreshTokens.delete(req.body.refresh_token)) {
        response.statusCode = 400;
        response.body = { error: 'invalid_grant' };
        return;
    }
    if (!response.body || !response.body.access_token)
        return;
    response.body.scope = 'openid resource.invoke chatgpt.tokens.use.direct';
    liveRefreshTokens.add(response.body.refresh_token);
    if (signedTampers[tamper])
        response.body.id_token = signedTampers[tamper](response.body.id_token.split('.')).join('.');
    tamper = null;
});

// The mock's own revocation endpoint reads no form body: the token is taken here first.
const handler = service.requestHandler;
const server = createServer((req, res) => {
    if (req.method !== 'POST' || new URL(req.url, issuer).pathname !== '/revoke') {
        handler(req, res);
        return;
    }
    let body = '';
    req.setEncoding('utf8');
    req.on('data', (chunk) => { body += chunk; });
    req.on('end', () => {
        liveRefreshTokens.delete(new URLSearchParams(body).get('token'));
        handler(req, res);
    });
});
server.listen(0, '127.0.0.1', () => process.stdout.write(`${server.address().port}\n`));

const commands = createInterface({ input: process.stdin });
commands.on('line', (line) => {
    const [command, kind] = line.trim().split(' ');
    if (command === 'tamper')
        tamper = kind;
    process.stdout.write('ok\n');
});
commands.on('close', () => process.exit(0));
