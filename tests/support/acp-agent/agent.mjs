// A real Agent Client Protocol agent built on the SDK, for the connection tests.
// argv[2] picks the behaviour: "normal", "sign-in-required", "crash-mid-turn", "old-protocol",
// "stops-early".
import { Readable, Writable } from "node:stream";
import { agent, ndJsonStream, RequestError, PROTOCOL_VERSION } from "@agentclientprotocol/sdk";

const mode = process.argv[2] ?? "normal";
const sessions = new Set();
let model = "fast";
let effort = "";

const configOptions = () => [
  {
    id: "model",
    name: "Model",
    category: "model",
    type: "select",
    currentValue: model,
    options: [
      { value: "fast", name: "Fast" },
      { group: "More", name: "More", options: [{ value: "deep", name: "Deep" }, { value: "fast" }] },
    ],
  },
  {
    id: "thought_level",
    name: "Thinking",
    category: "thought_level",
    type: "select",
    currentValue: effort || "low",
    options: [
      { value: "low", name: "Low" },
      { value: "medium", name: "Medium" },
    ],
  },
];

const app = agent({ name: "test-agent" })
  .onRequest("initialize", () => ({
    protocolVersion: mode === "old-protocol" ? 2 : PROTOCOL_VERSION,
    agentCapabilities: { loadSession: false },
    authMethods: [
      { id: "api-key", name: "API key" },
      { id: "cached_token", name: "Account" },
    ],
  }))
  .onRequest("authenticate", ({ params }) => {
    if (mode === "sign-in-required" || params.methodId !== "cached_token")
      throw RequestError.authRequired();
    if (params._meta?.headless !== true) throw RequestError.invalidParams("interactive");
    return {};
  })
  .onRequest("session/new", ({ params }) => {
    const sessionId = `session-${sessions.size + 1}`;
    sessions.add(sessionId);
    return {
      sessionId,
      configOptions: configOptions(),
      _meta: { cwd: params.cwd, mcpServers: params.mcpServers.length },
    };
  })
  .onRequest("session/set_config_option", ({ params }) => {
    if (params.configId === "model") model = params.value;
    else if (params.configId === "thought_level") effort = params.value;
    else throw RequestError.invalidParams("configId");
    return { configOptions: configOptions() };
  })
  .onRequest("session/prompt", async ({ params, client }) => {
    const say = (sessionId, update) => client.notify("session/update", { sessionId, update });
    if (mode === "stops-early") return { stopReason: "max_tokens" };
    const text = params.prompt.map((block) => block.text ?? "").join("");
    await say(params.sessionId, {
      sessionUpdate: "agent_message_chunk",
      content: { type: "text", text: `[${model}${effort ? "/" + effort : ""}] ` },
    });
    await say(params.sessionId, { sessionUpdate: "agent_thought_chunk", content: { type: "text", text: "hidden" } });
    await say("other-session", { sessionUpdate: "agent_message_chunk", content: { type: "text", text: "foreign" } });
    const permission = await client.request("session/request_permission", {
      sessionId: params.sessionId,
      toolCall: { toolCallId: "t1", title: "Write" },
      options: [{ optionId: "yes", name: "Allow", kind: "allow_once" }],
    });
    let fileAnswer = "allowed";
    try {
      await client.request("fs/read_text_file", { sessionId: params.sessionId, path: "/etc/passwd" });
    } catch (error) {
      fileAnswer = String(error.code);
    }
    let customAnswer = "allowed";
    try {
      await client.request("x/unknown", { value: 1 });
    } catch (error) {
      customAnswer = String(error.code);
    }
    await say(params.sessionId, {
      sessionUpdate: "agent_message_chunk",
      content: { type: "text", text: `${text} permission=${permission.outcome.outcome} file=${fileAnswer} custom=${customAnswer}` },
    });
    if (mode === "crash-mid-turn") process.exit(3);
    return { stopReason: "end_turn" };
  });

app.connect(ndJsonStream(Writable.toWeb(process.stdout), Readable.toWeb(process.stdin)));
