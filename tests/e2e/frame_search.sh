# The frame search of the window tests: which of the runner's first frames, played with no key
# and the fixed seed, a screenshot of the game's 320x200 picture is, pixel for pixel (compare,
# ImageMagick). Needs QAV9J_SIM; source it.
#   runner_frame SHOT DATA_DIR   prints N when the picture is the runner's frame N - 1 (N from 1
#                                to 60, the frames played), and fails when it is none of them
runner_frame() {
  local shot="$1" data="$2" frames runner differ
  runner="$(mktemp --suffix=.png)"
  for frames in $(seq 1 60); do
    (cd "$data" && "$QAV9J_SIM" --seed -1 --frames "$frames" --screenshot "$runner" >/dev/null) ||
      break
    differ="$(compare -metric AE "$shot" "$runner" null: 2>&1 || true)"
    if [ "$differ" = 0 ]; then
      rm -f "$runner"
      echo "$frames"
      return 0
    fi
  done
  rm -f "$runner"
  return 1
}
