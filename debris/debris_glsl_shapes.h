// The nine debris shapes of the drawing program, chosen by `mShape`: coverage,
// colour and surface of one piece in one pixel.
#pragma once

namespace fx {

// Any mShape outside 0 to 7 falls through to the blinking square. Only that branch returns false:
// it skips the piece while h21 of the piece index and a slot, which changes 15 times a second and
// wraps at 1009, is below 0.18. The polygon's side count is 3 + floor(fract(ph * 0.37) * 3), so a
// fract of 0.5 gives 4 sides. The drop divides its along-motion offset by the stretch, which turns
// the unit circle into an ellipse. It also replaces n, dif and backside with its own sphere
// normal. The glint and streak are fully emissive, while the cloud takes mAdditive. The square's
// coverage cuts off hard at 0.7 sizes in max-norm.
inline constexpr const char* kDebrisShapesGlsl = R"GLSL(
// false: the piece is not drawn in this pixel (a Digital piece blinking out).
bool shapeLook(Piece p, vec3 env, inout Look k)
{
    if (mShape == 0) {  // irregular chip
        float th = satan(p.lf.y, p.lf.x);
        float rr = 0.72 + 0.14 * sin(3.0 * th + p.ph) + 0.08 * sin(5.0 * th + 1.7 * p.ph);
        float r = length(p.lf);
        k.m = 1.0 - smoothstep(rr - 0.06, rr, r);
        k.thick = smoothstep(rr - 0.12 - (1.0 - p.fore) * 0.25, rr - 0.04, r) * 0.35;
        k.c = atlasAt(p.tile, p.tuv);
    } else if (mShape == 1) {  // regular polygon with a bright cut edge
        float nn = 3.0 + floor(fract(p.ph * 0.37) * 3.0);
        float th = satan(p.lf.y, p.lf.x) + p.ph;
        float rp = cos(3.14159 / nn) / cos(mod(th, 6.28318 / nn) - 3.14159 / nn);
        float r = length(p.lf);
        k.m = 1.0 - smoothstep(0.82 * rp - 0.03, 0.82 * rp, r);
        k.thick = smoothstep(0.82 * rp - 0.1 - (1.0 - p.fore) * 0.35, 0.82 * rp - 0.02, r);
        k.c = atlasAt(p.tile, p.tuv);
        k.c.rgb += 0.3 * k.thick * k.c.a;
    } else if (mShape == 2) {  // leaf with a midrib
        float w = 0.42 * pow(max(1.0 - p.lf.y * p.lf.y, 0.0), 0.7);
        k.m = (1.0 - smoothstep(w - 0.05, w, abs(p.lf.x))) * step(abs(p.lf.y), 1.0);
        k.thick = smoothstep(w - 0.1, w - 0.02, abs(p.lf.x)) * 0.25;
        k.c = atlasAt(p.tile, p.tuv);
        k.c.rgb *= 0.85 + 0.3 * smoothstep(-0.4, 0.4, p.lf.x);
        k.c.rgb += vec3(0.12, 0.14, 0.05) * exp(-90.0 * p.lf.x * p.lf.x) * k.c.a;
    } else if (mShape == 3) {  // drop: a small lit sphere stretched along its motion
        vec2 e = p.spd > 1e-4 ? p.vP / p.spd : vec2(0.0, -1.0);
        vec2 q = vec2(dot(p.dp, e), e.x * p.dp.y - e.y * p.dp.x) / p.sz;
        q.x /= 1.0 + mStretch * p.spd * 8.0 + p.blurLen;
        float r = length(q);
        k.m = 1.0 - smoothstep(0.85, 1.0, r);
        vec3 body = unpm(atlasCentre(p.i), vec3(0.6));
        vec3 nd = vec3(0.9 * q, sqrt(max(1.0 - 0.81 * dot(q, q), 0.0)));
        float fr = pow(1.0 - nd.z, 3.0);
        // Clear body, bright rim reflecting the room, a sharp highlight.
        vec3 colour = mix(body * 1.05 + 0.08, env + body * 0.6 + 0.25, fr) +
                      vec3(1.0) * pow(max(dot(reflect(-Lk, nd), vec3(0.0, 0.0, 1.0)), 0.0), 50.0) * 1.6;
        k.c = vec4(colour, 0.85 + 0.15 * fr);
        k.n = nd;
        k.dif = 1.0;
        k.backside = 1.0;
    } else if (mShape == 4) {  // soft cloud of three rolling lobes
        float rot = p.age * (0.6 + 0.4 * fract(p.ph));
        vec2 o1 = vec2(cos(p.ph + rot), sin(p.ph + rot)) * 0.45;
        vec2 o2 = vec2(cos(1.7 * p.ph - rot), sin(1.7 * p.ph - rot)) * 0.4;
        float r = length(p.l);
        vec2 d1 = p.l - o1;
        vec2 d2 = p.l - o2;
        k.m = (exp(-2.2 * r * r) + 0.7 * exp(-3.0 * dot(d1, d1)) + 0.6 * exp(-3.5 * dot(d2, d2))) * 0.32;
        k.c = vec4(unpmFiltered(atlasAt(p.tile, clamp(p.l * 0.15 + 0.5, 0.02, 0.98)), vec3(0.5)), 1.0);
        k.emissive = mAdditive;
    } else if (mShape == 5) {  // glint: core, cross flare, twinkle
        float r = length(p.l);
        float tw = 0.55 + 0.45 * sin(ptime * (14.0 + 10.0 * fract(p.ph)) + 5.0 * p.ph);
        k.m = (exp(-14.0 * r * r) + 0.5 * (exp(-22.0 * abs(p.l.x)) * exp(-1.5 * p.l.y * p.l.y) +
                                           exp(-22.0 * abs(p.l.y)) * exp(-1.5 * p.l.x * p.l.x))) *
              mix(1.0, tw, mTwinkle);
        k.c = vec4(mix(unpm(atlasCentre(p.i), vec3(1.0)), vec3(1.0), 0.35) * 1.6, 1.0);
        k.emissive = 1.0;
    } else if (mShape == 6) {  // spark streak cooling from white to red
        vec2 e = p.spd > 1e-4 ? p.vP / p.spd : vec2(0.0, 1.0);
        vec2 q = vec2(dot(p.dp, e), e.x * p.dp.y - e.y * p.dp.x) / p.sz;
        float len = 1.0 + mStretch * p.spd * 14.0 + p.blurLen;
        float along = clamp(q.x / len, -1.0, 0.3);
        k.m = exp(-6.0 * q.y * q.y) * smoothstep(-1.0, -0.2, along) * (1.0 - smoothstep(0.0, 0.3, q.x / len)) *
              mix(1.0, 0.7 + 0.3 * sin(30.0 * ptime + 7.0 * p.ph), mTwinkle);
        float cool = smoothstep(0.0, 1.0, p.age / max(mLife, 0.001));
        vec3 hot = mix(unpm(atlasCentre(p.i), vec3(1.0, 0.7, 0.3)), vec3(1.0, 0.95, 0.8), 0.4) * 1.8;
        k.c = vec4(mix(hot, vec3(1.0, 0.35, 0.08), 0.6 * cool), 1.0);
        k.emissive = 1.0;
    } else if (mShape == 7) {  // round grain
        k.m = 1.0 - smoothstep(0.7, 1.0, length(p.l));
        k.c = vec4(unpm(atlasCentre(p.i), vec3(0.7)) * (0.8 + 0.4 * h21(vec2(float(p.i), 3.0))), 1.0);
    } else {  // square pixel on a grid, blinking
        // The slot number is wrapped before hashing: h21 multiplies by 456.21, and
        // past about 18000 slots (20 minutes) a float keeps no fraction, which
        // would freeze every piece's blinking for the rest of the clock's cycle.
        float slot = mod(floor(ptime * 15.0), 1009.0);
        if (h21(vec2(float(p.i), slot)) < 0.18) return false;
        vec2 lq = p.dp / p.sz;
        float edge = max(abs(lq.x), abs(lq.y));
        k.m = edge <= 0.7 ? 1.0 : 0.0;
        k.thick = edge >= 0.55 ? 0.4 : 0.0;
        k.c = atlasAt(p.tile, clamp(lq * 0.5 + 0.5, 0.02, 0.98));
    }
    return true;
}
)GLSL";

}  // namespace fx
