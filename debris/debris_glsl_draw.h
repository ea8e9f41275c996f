// Main function of the debris drawing program, in seven texts: every pixel of a
// tile whose list holds pieces (the lists the culling passes build; the other tiles
// go to the bare program) walks those pieces, composites them behind the effect
// (where it is transparent) or in front of it (pieces flying towards the viewer),
// adds the glow of self-lit pieces and a contact shadow, and writes a valid
// premultiplied colour. Sampling the fx
// target at the host's uv also enlarges a scaled effect. Walking all 96 pieces in
// place of the tile's gives the same picture: a list holds every piece that can
// colour or shadow a pixel of its tile.
#pragma once

namespace fx {

inline constexpr const char* kDebrisDrawMain = R"GLSL(
void main()
{
    vec4 f = texture(fxTex, uv);
    vec2 P = vec2(uv.x * aspect, uv.y);
    bool shiny = mShape == 1 || mShape == 3 || mShape == 8;

    vec4 front = vec4(0.0);
    vec4 back = vec4(0.0);
    vec3 glowF = vec3(0.0);
    vec3 glowB = vec3(0.0);
    float floorShadow = 0.0;
    // The light around the pixel, the same for every piece. Read once here rather
    // than where the first piece reaches the pixel: a software renderer runs a
    // branch for all pixels of a block whenever one takes it, so inside the loop
    // it would be read once per piece. Only tiles with pieces run this program.
    vec3 env;
    vec3 floorLight;
    environment(env, floorLight);
    // Where the effect is opaque, what lies behind it adds nothing: it is
    // composited under f with weight 1 - f.a = 0.
    bool hidesBehind = f.a >= 1.0;
)GLSL";

// The pieces of this pixel's tile, in index order: four words of 24 bits, kept as
// exact integers in a float texture. One loop over the set bits of all four words, not a loop per word: a
// software renderer runs the body of a loop once more, masked, when it ends.
inline constexpr const char* kDebrisDrawTileLoopOpen = R"GLSL(
    // Integer division of non-negative values only; the words are clamped to 24 bits
    // before they become uints (a negative or huge float converts to an undefined one).
    ivec2 tile = clamp(ivec2(max(floor(gl_FragCoord.xy - tileOrigin), 0.0)) / TILE, ivec2(0),
                       textureSize(tileTex, 0) - 1);
    vec4 pieces = texelFetch(tileTex, tile, 0);
    uvec4 bits = uvec4(clamp(pieces, 0.0, 16777215.0));
    uint words[4] = uint[4](bits.x, bits.y, bits.z, bits.w);
    int w = 0;
    while (true) {
        while (w < 4 && words[w] == 0u) ++w;
        if (w >= 4) break;
        int i = 24 * w + findLSB(words[w]);
        words[w] &= words[w] - 1u;
)GLSL";

inline constexpr const char* kDebrisDrawTileLoopClose = R"GLSL(
    }
)GLSL";

// One piece in this pixel, the body of the loop over the tile's pieces: its reach,
// its contact shadow and the drawing's own cull.
inline constexpr const char* kDebrisDrawPiece = R"GLSL(
        vec4 near = texelFetch(reachTex, ivec2(i, 5), 0);
        float z = near.w;
        if (hidesBehind && z >= -0.05) continue;  // behind the opaque effect, shadow included

        vec2 cp = near.xy;
        float ext = near.z;
        vec4 motion = texelFetch(reachTex, ivec2(i, 6), 0);
        vec2 vP = motion.xy;
        float spd = motion.z;
        float sz0 = motion.w;
        vec4 kept = texelFetch(reachTex, ivec2(i, 7), 0);  // life, phase, height, perspective
        float persp = kept.w;
        vec2 dp0 = P - cp;

        // Contact shadow on the bottom of the picture, before the cull; the reach pass
        // gives its strength (0 for a piece too high or dead) and spread.
        vec4 boxSize = texelFetch(reachTex, ivec2(i, 2), 0);
        if (uv.y < SHADOW_BAND) {
            vec2 sp = vec2(P.x - cp.x, (P.y - 0.03) * 5.0);
            floorShadow = max(floorShadow, exp(-dot(sp, sp) / boxSize.w) * boxSize.z);
        }
        if (length(dp0) > ext) continue;
)GLSL";

// Between the cull and the look of a piece: outside the box the reach pass gave
// it, its coverage cannot pass the threshold below which the piece adds nothing.
inline constexpr const char* kDebrisDrawBoxCull = R"GLSL(
        vec4 box = texelFetch(reachTex, ivec2(i, 1), 0);
        vec2 boxHalf = boxSize.xy;
        vec2 fromBox = P - box.xy;
        if (abs(dot(fromBox, box.zw)) > boxHalf.x || abs(dot(fromBox, vec2(-box.w, box.z))) > boxHalf.y) continue;
)GLSL";

// The look of a piece that can colour this pixel.
inline constexpr const char* kDebrisDrawPieceLook = R"GLSL(
        float life = kept.x;
        if (life <= 0.0) continue;

        Piece p;
        p.i = i;
        p.tile = vec2(float(i % 12), float(i / 12));
        p.vP = vP;
        p.spd = spd;
        p.age = (1.0 - life) * mLife;
        p.ph = kept.y;
        float endB = 1.0 - smoothstep(0.0, 0.5, life);  // the last half of its life melts into a blur
        p.sz = max(sz0 * (1.0 + mExpand * (1.0 - life)) * (1.0 + 0.35 * endB), 1e-6);

        vec2 fl = vec2(mFlutA / max(mFlutW, 0.001) * sin(mFlutW * p.age + p.ph), 0.0) * persp;
        vec2 dp = dp0 - fl;

        // One frame of shutter stretches the piece along its travel.
        p.blurLen = spd * lastDt * 0.5 / max(p.sz, 1e-4);
        if (mShape != 3 && mShape != 6 && spd > 1e-4) {
            vec2 e = vP / spd;
            dp -= e * dot(dp, e) * (1.0 - 1.0 / (1.0 + p.blurLen));
        }
        if (mQuant > 0.5) {  // a grid of its own size
            float q = max(p.sz, 0.004);
            dp = P - (floor(cp / q) + 0.5) * q;
        }
        p.dp = dp;

        // Its tilt and angle, flutter included, turned once per piece by the reach pass.
        vec4 turn = texelFetch(reachTex, ivec2(i, 3), 0);
        float ct = turn.x;
        float ca = turn.y;
        float sa = turn.z;
        p.fore = max(abs(ct), mShape == 2 ? 0.38 : 0.2);  // leaves glide mostly face-on
        p.l = vec2(ca * dp.x + sa * dp.y, -sa * dp.x + ca * dp.y) / p.sz;
        p.lf = vec2(p.l.x / p.fore, p.l.y);
        p.tuv = clamp(p.lf * 0.5 + 0.5, 0.02, 0.98);

        Look k;
        k.m = 0.0;
        k.c = vec4(0.0);
        k.emissive = 0.0;
        k.thick = 0.0;
        k.n = normalize(vec3(ca * turn.w, sa * turn.w, ct));
        k.dif = abs(dot(k.n, Lk));
        k.backside = ct < 0.0 ? 0.62 : 1.0;
        if (!shapeLook(p, env, k)) continue;
        float m = k.m;
        vec4 c = k.c;

        // Lit like a small object in the room.
        if (k.emissive < 0.5 && mShape != 3) {
            vec3 alb = unpm(c, vec3(0.5));
            float nearFloor = exp(-max(kept.z - 0.03, 0.0) * 10.0);
            vec3 floorBounce = floorLight * 0.25 * nearFloor;
            vec3 colour = alb * (0.34 + 0.8 * k.dif) * k.backside + env * alb * 0.45 + floorBounce * alb;
            colour = mix(colour, colour * 0.55, k.thick);  // the side is in shade
            if (shiny) colour += vec3(1.0) * pow(max(dot(reflect(-Lk, k.n), vec3(0.0, 0.0, 1.0)), 0.0), 40.0) * 0.8;
            c = vec4(min(colour, vec3(1.0)) * c.a, c.a);
        }

        c.rgb *= 0.72 + 0.56 * fract(3.17 * p.ph);  // every piece a little brighter or darker

        if (mShape == 4) {
            float grow = 1.0 + mExpand * (1.0 - life);
            m /= grow * grow;  // the same mass over a bigger area
        }
        if (mShape == 5) m += 0.18 / (1.0 + 10.0 * dot(p.l, p.l));  // halo

        // End of life: melt into a soft blob.
        float rb = length(p.lf);
        float blob = 0.85 * exp(-1.6 * rb * rb);
        m = mix(m, min(m, blob) + 0.35 * blob, endB) * (1.0 - 0.85 * endB);

        // Depth: out of focus away from the body's depth, far pieces dimmer.
        float dof = clamp(abs(z) * 0.35, 0.0, 0.6);
        m *= 1.0 - 0.35 * dof;
        if (z > 0.0) c.rgb *= 1.0 - clamp(0.18 * z, 0.0, 0.45);
        m *= smoothstep(0.0, 0.3, life) / (1.0 + 0.3 * p.blurLen);

        if (m <= 0.001) continue;
        bool inFront = z < -0.05;
        if (k.emissive > 0.0) {
            if (inFront) glowF += c.rgb * m * k.emissive;
            else glowB += c.rgb * m * k.emissive;
            c *= 1.0 - k.emissive;
        }
        c *= m;
        if (inFront) front = c + front * (1.0 - c.a);
        else back = c + back * (1.0 - c.a);
)GLSL";

// Composites what the pieces left over and under the effect.
inline constexpr const char* kDebrisDrawEnd = R"GLSL(
    vec4 gB = vec4(glowB, clamp(max(glowB.r, max(glowB.g, glowB.b)), 0.0, 1.0));
    vec4 gF = vec4(glowF, clamp(max(glowF.r, max(glowF.g, glowF.b)), 0.0, 1.0));
    vec4 behind = back + gB * (1.0 - back.a);
    behind += vec4(0.0, 0.0, 0.0, floorShadow) * (1.0 - behind.a);  // a black shadow under everything behind
    vec4 res = f + behind * (1.0 - f.a);
    vec4 infront = front + gF * (1.0 - front.a);
    vec4 o = infront + res * (1.0 - infront.a);
    float alpha = clamp(o.a, 0.0, 1.0);
    fragColor = vec4(clamp(o.rgb, vec3(0.0), vec3(alpha)), alpha);
}
)GLSL";

}  // namespace fx
