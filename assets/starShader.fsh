precision mediump float;

// Five-star rank strip: the stars left of `percent` (0..1 across the strip)
// keep their colours, the rest turn a dim grey. A soft edge of one pixel-ish
// width keeps the cut from flickering as the strip scales.
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;
uniform float percent;

void main()
{
    vec4 texel = texture2D(CC_Texture0, v_texCoord);
    float lit = 1.0 - smoothstep(percent - 0.004, percent + 0.004, v_texCoord.x);
    float luma = dot(texel.rgb, vec3(0.299, 0.587, 0.114));
    vec4 dim = vec4(vec3(luma * 0.45), texel.a * 0.55);
    gl_FragColor = v_fragmentColor * mix(dim, texel, lit);
}
