-- the report's keys, then the other columns shown, so that lines of one product in one
-- document come in one order on every run; lines alike in every column cannot be told
-- apart, whatever their order (the month's figures are the same on all of its lines)
 ORDER BY mes, mes_extenso, order_tipo, data_emissao, id_nota_fiscal, descricao_produto,
          documento, especie, serie, categoria, codigo_material, codigo_produto, valor_contabil,
          cst_icms, cfop, base_calculo_icms, aliquota_icms, aliquota_reducao_icms, valor_icms,
          codigo_empresa, sequencial_categoria_pedido, descricao_categoria_pedido
