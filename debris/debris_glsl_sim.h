// Fragment stage of the debris simulation: one fragment per piece on a 96 x 1
// target. All four runs compute the whole step from the same current state;
// `stage` picks which state texture this run writes, so no multiple render
// targets are needed.
#pragma once

namespace fx {

// Advances every debris piece by one step, one fragment per piece. A live piece gets drag toward
// its gravity speed, turbulence, body, floor and side-wall collisions, depth and rotation, and
// ages by dt over its own lifetime. A dead piece, with a chance set by amount and the material's
// spawn rate, tries up to 24 spots for a fast silhouette edge (or a still underside, to drip) over
// effect material and is reborn there. Each of the four runs reads s0..s3 and writes only the
// state `stage` selects, so all four must get the same inputs.
inline constexpr const char* kDebrisSimFragment = R"GLSL(
uniform sampler2D fxTex;
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform sampler2D physTex;
uniform sampler2D fieldTex;
uniform sampler2D motionTex;
uniform float useMotion;
uniform float dt;
uniform float amount;
uniform float inertia;
uniform float seed;
uniform int stage;
uniform float aspect;
uniform float mG, mTau, mInherit, mPop, mSpin, mLife, mSizeMin, mSizeMax;
uniform float mSpawn, mDrip, mTurb, mSizeBy, mRest, mFric, mCollide, mFloor;

in vec2 uv;
out vec4 fragColor;

// Wide mask (blue of the smoothed mask field) and its central-difference gradient in uv.
float wide(vec2 q) { return texture(fieldTex, q).b; }
vec2 wideGradient(vec2 q)
{
    const vec2 dx = vec2(0.004, 0.0);
    const vec2 dy = vec2(0.0, 0.004);
    return vec2(wide(q + dx) - wide(q - dx), wide(q + dy) - wide(q - dy));
}

void main()
{
    int i = int(gl_FragCoord.x);
    float fi = float(i);
    ivec2 at = ivec2(i, 0);
    vec4 s0 = texelFetch(s0Tex, at, 0);
    vec4 s1 = texelFetch(s1Tex, at, 0);
    vec4 s2 = texelFetch(s2Tex, at, 0);
    vec4 s3 = texelFetch(s3Tex, at, 0);

    vec2 pos = s0.xy;
    vec2 vel = s0.zw;
    float life = s1.x, grav = s1.y, angle = s1.z, spin = s1.w;
    float size = s2.x, phase = s2.y, lifeScale = s2.w;
    float lifeS = lifeScale > 0.1 ? lifeScale : 1.0;
    float z = s3.x, vz = s3.y, tilt = s3.z, tiltSpeed = s3.w;
    float spawned = 0.0;

    if (life > 0.0) {
        // Drag, integrated exactly so the path does not depend on the frame rate;
        // bigger pieces are heavier for their area and fall faster.
        float sizeMid = 0.5 * (mSizeMin + mSizeMax);
        float tau = max(mTau * clamp(size / max(sizeMid, 1e-4), 0.35, 2.8), 1e-4);
        float k = exp(-dt / tau);
        vec2 gv = vec2(0.0, -grav) * tau;
        vec2 v0 = vel;
        vel = gv + (v0 - gv) * k;
        pos += gv * dt + (v0 - gv) * tau * (1.0 - k);

        vel += (vec2(h21(vec2(fi, seed)), h21(vec2(seed, fi + 5.0))) - 0.5) * mTurb * vec2(1.0 / aspect, 1.0) *
               sqrt(dt) * 4.0;

        float age = (1.0 - life) * mLife;

        // Body collision, for pieces at the body's depth once they got clear of it.
        if (mCollide > 0.0 && age > 0.08 && abs(z) < 0.28) {
            vec4 Fc = texture(fieldTex, pos);
            if (Fc.r > 0.5) {
                vec2 gn = wideGradient(pos);
                vec2 gP = vec2(gn.x / aspect, gn.y);
                float gLen = length(gP);
                if (gLen > 1e-6) {
                    vec2 n = -gP / gLen;
                    vec2 vP = vec2(vel.x * aspect, vel.y);
                    vec2 bP = texture(physTex, pos).rg * 1.6;
                    bP.x *= aspect;
                    vec2 vr = vP - bP;
                    float vn = dot(vr, n);
                    if (vn < 0.0) {
                        vec2 vt = vr - vn * n;
                        float r = mRest * mCollide;
                        float fr = mFric * mCollide;
                        vr = -r * vn * n + vt * (1.0 - fr);
                        spin += (vt.x * n.y - vt.y * n.x) * 40.0 * fr;  // grazing hits make it tumble
                        tiltSpeed += abs(vn) * 6.0 * fr;
                        vel = vec2((bP + vr).x / aspect, (bP + vr).y);
                    }
                    float pen = max((Fc.g - 0.5) * 0.03, 0.0) + 0.004;
                    pos += vec2(n.x / aspect, n.y) * pen * mCollide;
                }
            }
        }

        // Floor.
        if (mFloor > 0.5 && mCollide > 0.0 && grav > 0.05) {
            float fy = 0.03 + size * 0.5;
            if (pos.y < fy) {
                pos.y = fy;
                if (vel.y < 0.0) {
                    vel.y = -vel.y * mRest;
                    if (vel.y < 0.06) vel.y = 0.0;  // settled
                    vel.x *= 1.0 - mFric * 0.7;
                    spin *= 0.4;
                    tiltSpeed *= 0.3;
                }
                vel.x *= exp(-dt * 6.0 * mFric);  // sliding friction
                tilt = mix(tilt, floor(tilt / 3.14159 + 0.5) * 3.14159, 0.25);  // it lies down flat
            }
        }

        // Side walls.
        if (mCollide > 0.0) {
            if (pos.x < 0.0 && vel.x < 0.0) {
                pos.x = 0.0;
                vel.x = -vel.x * mRest;
            }
            if (pos.x > 1.0 && vel.x > 0.0) {
                pos.x = 1.0;
                vel.x = -vel.x * mRest;
            }
        }

        // Depth and rotation.
        vz *= k;
        z = clamp(z + vz * dt, -1.1, 3.0);
        angle += spin * dt;
        spin *= exp(-dt / 1.5);
        tilt += tiltSpeed * dt;
        tiltSpeed *= exp(-dt / 2.0);

        life -= dt / (mLife * lifeS);  // each piece lives its own time
        if (pos.x < -0.2 || pos.x > 1.2 || pos.y < -0.2 || pos.y > 1.35) life = 0.0;
    } else if (h21(vec2(fi, seed)) < min(amount * 0.6 * mSpawn, 0.95)) {
        // A dead piece tries up to 24 random spots; the first that lies on a
        // moving silhouette edge with effect material under it wins.
        for (int kk = 0; kk < 24; ++kk) {
            float k = float(kk);
            vec2 c = vec2(h21(vec2(fi * 1.37 + k, seed * 1.1)), h21(vec2(k * 2.11 + fi, seed * 1.7 + 3.0)));
            vec2 bv = texture(physTex, c).rg * 1.6;
            float spd = length(bv * vec2(aspect, 1.0));
            float edge = 1.0 - abs(wide(c) - 0.5) * 2.0;
            float mot = useMotion > 0.5 ? texture(motionTex, c).r : 1.0;
            if (edge < 0.35 || mot < 0.3 || texture(fxTex, c).a < 0.6) continue;

            vec2 gn = wideGradient(c);
            float gLen = length(gn);
            vec2 nout = gLen > 1e-5 ? -gn / gLen : vec2(0.0);

            bool drip = mDrip > 0.0 && nout.y < -0.55 && spd < 0.15;
            if (spd < 0.15 && !drip) continue;
            if (drip && h21(vec2(fi + 3.0, seed * 2.3)) > 0.25) continue;

            vec4 hh = vec4(h21(vec2(fi, seed + 7.0)), h21(vec2(fi + 9.0, seed)), h21(vec2(seed, fi * 3.0)),
                           h21(vec2(seed * 0.7, fi + 11.0)));
            float strong = smoothstep(0.15, 1.2, spd);  // gentle to violent

            pos = c;
            if (drip) {
                vel = vec2(0.0, -0.05);
            } else {
                vel = bv * mInherit * inertia +
                      nout * (mPop * (0.6 + 0.8 * hh.z) * (0.5 + strong)) * vec2(1.0 / aspect, 1.0) * inertia +
                      (hh.xy - 0.5) * vec2(0.14 / aspect, 0.14) * (0.5 + strong);
            }
            z = 0.0;
            vz = drip ? 0.0 : (hh.w - 0.5) * 2.0 * (mPop * 1.8 + 0.15) * (0.4 + strong) * inertia;
            life = 1.0;
            grav = (mG >= 0.0 && mG < 0.5) ? 0.02 + 0.12 * hh.x : mG * (0.8 + 0.4 * hh.x);
            angle = 0.0;
            spin = (hh.y - 0.5) * 2.0 * mSpin * (0.5 + strong);
            tilt = 0.0;
            tiltSpeed = (hh.z - 0.5) * 2.0 * (mSpin * 1.2 + 0.4) * (0.4 + strong);

            // Many tiny bits, a few big chunks.
            float sMid = 0.5 * (mSizeMin + mSizeMax);
            float sizeTarget = mSizeBy >= 0.0 ? mSizeMax : mSizeMin;
            size = clamp(mix(sMid, sizeTarget, strong * abs(mSizeBy)) * (0.65 + 0.7 * hh.z) * exp((hh.w - 0.5) * 1.9),
                         mSizeMin * 0.4, mSizeMax * 2.0);

            // Light pieces are flung harder, heavy ones lag.
            float massK = clamp(size / max(sMid, 1e-4), 0.4, 2.5);
            if (!drip) {
                vec2 B = bv * mInherit * inertia;
                vel = (vel - B) / sqrt(massK) + B * (0.7 + 0.6 * fract(hh.y * 5.3));
            }

            lifeScale = 0.6 + 0.8 * fract(hh.x * 7.31 + hh.w);
            phase = hh.x * 97.0;
            spawned = 1.0;
            break;
        }
    }

    if (stage == 0) {
        fragColor = vec4(pos, vel);
    } else if (stage == 1) {
        fragColor = vec4(max(life, 0.0), grav, angle, spin);
    } else if (stage == 2) {
        fragColor = vec4(size, phase, spawned, lifeScale);
    } else {
        fragColor = vec4(z, vz, tilt, tiltSpeed);
    }
}
)GLSL";

}  // namespace fx
