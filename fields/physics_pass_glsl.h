// GLSL of the physics field (480 x H): the body velocity from a regularised
// Lucas-Kanade flow of the soft mask and luma, spread and held, and a damped
// spring driven by the body's acceleration. One draw writes both outputs: the
// spring velocity (attachment 0) and the velocity and displacement (attachment 1),
// so the Lucas-Kanade window is summed once per texel.
#pragma once

namespace fx {

// The time derivative compares sig with the same 0.75/0.25 mix of last frame's soft mask and luma,
// which springOut stores in b and a. The regulariser grows with the gradient energy tr, and w
// trusts the solve from tr 20 upward, fully at 200. keep is exp(-dt*4) outside the body and
// exp(-dt*1.5) inside. At dt 1/60 that is about 0.936 and 0.975 per frame. Stiffness 101 gives
// sqrt(101)/(2*pi), about 1.6 Hz, and damping 2*0.35*sqrt(101), about 7.03. With warm 0 the
// velocities and displacement are written as zero.
inline constexpr const char* kPhysicsFragment = R"GLSL(#version 410 core
uniform sampler2D fieldTex;  // smoothed mask field of this frame
uniform sampler2D physTex;   // last frame: rg body velocity, ba displacement D
uniform sampler2D physVTex;  // last frame: rg spring velocity, b soft mask, a luma
uniform vec2 fieldTexel;
uniform float dt;       // seconds, at least 1/240
uniform float warm;     // 0 during the first two frames of a new field set
uniform float inertia;  // Inertia
in vec2 uv;
layout(location = 0) out vec4 springOut;   // rg spring velocity, b soft mask, a luma
layout(location = 1) out vec4 physicsOut;  // rg body velocity, ba displacement D

// The tracked brightness: the soft mask plus a little luma.
float sig(vec2 p)
{
    vec4 f = texture(fieldTex, p);
    return 0.75 * f.g + 0.25 * f.a;
}

void main()
{
    vec2 e = fieldTexel;
    vec4 F = texture(fieldTex, uv);
    vec4 Pp = texture(physTex, uv);
    vec4 Vp = texture(physVTex, uv);

    // Lucas-Kanade over a 5 x 5 window, gradients per uv unit.
    float Sxx = 0.0, Sxy = 0.0, Syy = 0.0, Sxt = 0.0, Syt = 0.0;
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            vec2 q = uv + vec2(float(i), float(j)) * e * 1.5;
            float gx = (sig(q + vec2(e.x, 0.0)) - sig(q - vec2(e.x, 0.0))) / (2.0 * e.x);
            float gy = (sig(q + vec2(0.0, e.y)) - sig(q - vec2(0.0, e.y))) / (2.0 * e.y);
            vec4 pv = texture(physVTex, q);
            float previous = 0.75 * pv.b + 0.25 * pv.a;
            float tq = (sig(q) - previous) / dt;
            float wq = exp(-float(i * i + j * j) * 0.25);
            Sxx += gx * gx * wq;
            Sxy += gx * gy * wq;
            Syy += gy * gy * wq;
            Sxt += gx * tq * wq;
            Syt += gy * tq * wq;
        }
    }

    // Tikhonov-regularised solve.
    float tr = Sxx + Syy;
    float lambda = 0.02 * tr + 0.001;
    float det = (Sxx + lambda) * (Syy + lambda) - Sxy * Sxy;
    vec2 vn = -vec2((Syy + lambda) * Sxt - Sxy * Syt, (Sxx + lambda) * Syt - Sxy * Sxt) / max(det, 1e-6);
    vn = clamp(vn, -4.0, 4.0);
    vn *= smoothstep(0.03, 0.09, length(vn));  // keying and sensor noise are not motion
    float w = smoothstep(20.0, 200.0, tr) * warm;  // trust only where there is structure

    // Neighbours spread the velocity; those inside the body count more.
    vec2 nbr = vec2(0.0);
    float nbrWeight = 0.0;
    for (int k = 0; k < 8; ++k) {
        float angle = 6.2831853 * float(k) / 8.0;
        vec2 q = uv + vec2(cos(angle), sin(angle)) * e * 2.5;
        float wm = 0.3 + texture(fieldTex, q).g;
        nbr += wm * texture(physTex, q).rg;
        nbrWeight += wm;
    }
    nbr /= nbrWeight;

    // Held for 0.25 s in empty space, 0.67 s inside the body.
    float inside = smoothstep(0.3, 0.7, F.g);
    float keep = exp(-dt * mix(4.0, 1.5, inside));
    vec2 vel = mix(mix(nbr, Pp.rg, 0.35) * keep, vn, 0.6 * w) * warm;

    // Damped spring (about 1.6 Hz, damping ratio 0.35) driven by the acceleration;
    // semi-implicit Euler: the new spring velocity moves the position.
    vec2 acc = clamp((vel - Pp.rg) / dt, -6.0, 6.0);
    const float stiffness = 101.0;
    float damping = 2.0 * 0.35 * sqrt(stiffness);
    vec2 sv = Vp.rg + (-stiffness * Pp.ba - damping * Vp.rg - acc * 3.0 * inertia) * dt;
    vec2 D = clamp(Pp.ba + sv * dt, -0.08, 0.08);

    springOut = vec4(sv * warm, F.g, F.a);
    physicsOut = vec4(vel, D * warm);
}
)GLSL";

}  // namespace fx
