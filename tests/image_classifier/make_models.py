#!/usr/bin/python3
"""Writes the image classifier's test models into the folder given as the only argument.

Every model takes "images" [N, 4, 256, 256]. The score model turns the four channel means of each
image into five scores through a fixed 4 x 5 matrix and a bias; the others each break, in one
way, what the export's interface asks of the output.
"""
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

# The tests hold their own copy of these values and compute the expected scores independently.
WEIGHTS = np.array([[1.0, -2.0, 0.5, 3.0, 0.0],
                    [0.0, 1.0, -1.0, 2.0, 0.25],
                    [2.0, 0.0, 1.0, -0.5, 1.0],
                    [-1.0, 0.5, 0.0, 1.0, -3.0]], dtype=np.float32)
BIAS = np.array([0.1, -0.2, 0.3, -0.4, 0.5], dtype=np.float32)


def score_nodes(output):
    """Channel means [N, 4] -> means . WEIGHTS + BIAS [N, 5], named `output`."""
    return [
        helper.make_node("ReduceMean", ["images"], ["means"], axes=[2, 3], keepdims=0),
        helper.make_node("MatMul", ["means", "weights"], ["weighted"]),
        helper.make_node("Add", ["weighted", "bias"], [output]),
    ]


def save(folder, name, nodes, output_name, output_type, output_shape):
    graph = helper.make_graph(
        nodes, name,
        [helper.make_tensor_value_info("images", TensorProto.FLOAT, ["N", 4, 256, 256])],
        [helper.make_tensor_value_info(output_name, output_type, output_shape)],
        initializer=[numpy_helper.from_array(WEIGHTS, "weights"), numpy_helper.from_array(BIAS, "bias")])
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)])
    model.ir_version = 7
    onnx.checker.check_model(model)
    onnx.save(model, os.path.join(folder, name + ".onnx"))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    save(folder, "scores", score_nodes("scores"), "scores", TensorProto.FLOAT, ["N", 5])
    # The export's interface names the output "scores"; this one calls it otherwise.
    save(folder, "wrong_output_name", score_nodes("logits"), "logits", TensorProto.FLOAT, ["N", 5])
    # Four floats an image where five are needed.
    save(folder, "short_scores", score_nodes("unused") + [helper.make_node("Identity", ["means"], ["scores"])],
         "scores", TensorProto.FLOAT, ["N", 4])
    # Five values an image, but integers.
    save(folder, "integer_scores",
         score_nodes("real") + [helper.make_node("Cast", ["real"], ["scores"], to=TensorProto.INT32)],
         "scores", TensorProto.INT32, ["N", 5])
    # The scores followed by a second copy: only the first N x 5 floats are the result.
    save(folder, "long_scores",
         score_nodes("real") + [helper.make_node("Concat", ["real", "real"], ["scores"], axis=0)],
         "scores", TensorProto.FLOAT, ["2N", 5])


if __name__ == "__main__":
    main()
