// A real OpenID provider for the sign-in tests: discovery, JWKS, authorization with PKCE, token
// exchange, refresh and revocation, with RS256 tokens. The issuer is the product's own address;
// the tests reach this server through their transport seam. Prints the port once listening.
import { OAuth2Server } from 'oauth2-mock-server';

const issuer = process.argv[2];
const server = new OAuth2Server();
await server.issuer.keys.generate('RS256');
server.issuer.url = issuer;
// Dynamic registration: the placeholder client gets an identifier of its own.
server.service.on('beforeAuthorizeRedirect', (redirect, req) => {
    const asked = req.query.client_id;
    redirect.url.searchParams.set('client_id', asked === 'dynamic_agent_client' ? 'lumetra-app' : asked);
});
server.service.on('beforeResponse', (response) => {
    if (response.body && response.body.access_token)
        response.body.scope = 'openid resource.invoke chatgpt.tokens.use.direct';
});
await server.start(0, '127.0.0.1');
process.stdout.write(`${server.address().port}\n`);
