// The rules as the page words them. Their figures come from the check's own table (the module's
// or the server's), never from a copy here.

export const RULE_STATES = {
  passed: '符合',
  failed: '不符合',
  skipped: '已跳过',
  unchecked: '未检测',
};

// Verdicts that come after every rule passed.
const AFTER_THE_RULES = ['pass', 'export-size'];

// What a verdict says of each rule, given the verdicts each rule ends with, in their order.
export function ruleStates(verdict, verdictsOfRules) {
  const failed = verdictsOfRules.findIndex((verdicts) => verdicts.includes(verdict));
  return verdictsOfRules.map((verdicts, index) => {
    if (failed !== -1)
      return index < failed ? 'passed' : index === failed ? 'failed' : 'unchecked';
    if (AFTER_THE_RULES.includes(verdict))
      return 'passed';
    // A photo with the pass mark skips the rules after it has loaded.
    if (verdict === 'pass-mark')
      return index < 2 ? 'passed' : 'skipped';
    return 'unchecked';
  });
}

// The figures the page needs, from the rules' JSON (GET /v1/rules, or the module's); null when
// it lacks them.
export function readRules(json) {
  if (!json || !json.file_size_limit_bytes || !json.size_message)
    return null;
  return {
    sizeLimit: json.file_size_limit_bytes,
    sizeMessage: json.size_message,
    maxPrepareBytes: json.max_prepare_bytes ?? Infinity,
    minWidth: json.min_width_px,
    minHeight: json.min_height_px,
    minBackground: json.min_background_percent,
    faceWidth: json.face_width_percent,
    faceHeight: json.face_height_percent,
  };
}

const range = (percent) => percent.min + '%～' + percent.max + '%';

export function ruleTexts(rules) {
  return {
    size: '照片文件小于 ' + rules.sizeLimit + ' 字节',
    'min-size': '照片至少为 ' + rules.minWidth + ' × ' + rules.minHeight + ' 像素',
    background: '白色背景至少占 ' + rules.minBackground + '%（从照片上方四分之三的左右两边量起）',
    face: '按检测到的最大人脸判断：脸宽为照片宽度的 ' + range(rules.faceWidth) + '，脸高为照片高度的 '
      + range(rules.faceHeight),
  };
}
